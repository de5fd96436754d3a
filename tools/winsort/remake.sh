#!/usr/bin/env bash
# Remakes platform/win_sort_table.inc and platform/win_case_table.inc from what Windows answers:
# cross-builds winsort_dump with mingw-w64, runs it under Wine in a throwaway prefix (the default
# user locale, en-US) and writes both tables. Run it after a change of the Windows (Wine) version
# the tables should follow, then the Windows leg (tools/windows.sh) to prove them again.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
"$root/tools/deps.sh" native windows
build="$root/build/windows"
wine=/usr/lib/wine/wine64
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build" --target winsort_dump

work=$(mktemp -d)
trap 'wineserver_kill; rm -rf "$work"' EXIT
# Wine takes its user locale from the POSIX one: the same as the Windows leg's (tools/windows.sh),
# whatever the caller's, so that the tables are those the tests meet.
export LC_ALL=C.UTF-8
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver_kill() { [ -d "$WINEPREFIX" ] && WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true; }
"$wine" wineboot --init >/dev/null 2>&1 || true

dump="$build/tools/winsort/winsort_dump.exe"
for table in sort case; do
  "$wine" "$dump" "$table" >"$work/$table.inc"
  mv "$work/$table.inc" "$root/platform/win_${table}_table.inc"
  echo "wrote platform/win_${table}_table.inc"
done
