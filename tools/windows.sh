#!/usr/bin/env bash
# The Windows leg: cross-builds the whole tree with mingw-w64, runs every test binary under Wine,
# then runs tarnwick.exe end to end with the scan folder taken from a throwaway prefix's registry.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native windows
build="$root/build/windows"
wine=/usr/lib/wine/wine64
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$build"

work=$(mktemp -d)
trap 'wineserver_kill; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver_kill() { [ -d "$WINEPREFIX" ] && WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true; }
"$wine" wineboot --init >/dev/null 2>&1 || true

# Unit tests: one Wine process per test binary.
failed=0
for exe in "$build"/tests/*_tests.exe; do
  echo "== $(basename "$exe") under Wine"
  if ! (cd "$work" && "$wine" "$exe" --gtest_brief=1); then failed=1; fi
done
[ "$failed" -eq 0 ] || { echo "Windows unit tests failed" >&2; exit 1; }

# End to end: no argument, the FSX AppPath set in the prefix's registry.
scenery="$work/scenery"
if [ -x "$root/build/test/tools/make_sample" ]; then "$root/build/test/tools/make_sample" "$scenery"; fi
mkdir -p "$scenery/texture"
winpath="Z:$(printf '%s' "$scenery" | tr '/' '\\')"
"$wine" reg add 'HKCU\Software\Microsoft\Microsoft Games\Flight Simulator\10.0' \
  /v AppPath /t REG_SZ /d "$winpath" /f >/dev/null 2>&1
run="$work/run"
mkdir -p "$run"
(cd "$run" && "$wine" "$build/tarnwick.exe" >"$work/stdout" 2>"$work/stderr") || {
  echo "tarnwick.exe failed:"; cat "$work/stdout" "$work/stderr"; exit 1; }
grep -q ' Done!' "$work/stdout" || { echo "no closing line"; cat "$work/stdout"; exit 1; }
for report in tarnwick.csv tarnwick_g.csv tarnwick_t.csv; do
  [ -f "$run/$report" ] || { echo "missing report $report" >&2; exit 1; }
done
head -c 2000 "$run/tarnwick.csv"; echo
echo "Windows leg passed"
