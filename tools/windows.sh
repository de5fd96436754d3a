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
# Wine names files in the locale's encoding: UTF-8, as a POSIX user's files are, whatever locale
# the caller has (none at all on a bare machine), so that the tests' non-ASCII names reach the disk.
export LC_ALL=C.UTF-8
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver_kill() { [ -d "$WINEPREFIX" ] && WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k 2>/dev/null || true; }
"$wine" wineboot --init >/dev/null 2>&1 || true
# The prefix is whole once its wineserver has ended with the services wineboot started (a few
# seconds): the tests then start on a settled prefix (one once failed to start its child).
timeout 60 /usr/lib/wine/wineserver -w || true

# Unit tests: one Wine process per test binary.
failed=0
mkdir -p "$work/results"
for exe in "$build"/tests/*_tests.exe; do
  name=$(basename "$exe" .exe)
  echo "== $name.exe under Wine"
  if ! (cd "$work" && "$wine" "$exe" --gtest_brief=1 "--gtest_output=xml:results/$name.xml"); then
    failed=1
  fi
done
[ "$failed" -eq 0 ] || { echo "Windows unit tests failed" >&2; exit 1; }

# A skipped test fails the leg unless tests/windows_skips.txt lists it with its reason; a listed
# test that ran fails it too, so the list stays true.
skips="$root/tests/windows_skips.txt"
skipped=$(sed -n 's/.*<testcase name="\([^"]*\)".* result="skipped".* classname="\([^"]*\)".*/\2.\1/p' \
  "$work"/results/*.xml | sort)
listed=$(sed -e 's/#.*//' "$skips" | awk 'NF >= 2 { print $1 }' | sort)
echo "Skipped under Wine: $(printf '%s\n' "$skipped" | grep -c . || true)"
for test in $skipped; do
  reason=$(awk -v test="$test" '$1 == test { $1 = ""; sub(/^ +/, ""); print; exit }' "$skips")
  echo "  $test: ${reason:-NOT LISTED in tests/windows_skips.txt}"
done
unlisted=$(comm -23 <(printf '%s\n' "$skipped" | grep .) <(printf '%s\n' "$listed" | grep .))
stale=$(comm -13 <(printf '%s\n' "$skipped" | grep .) <(printf '%s\n' "$listed" | grep .))
[ -z "$stale" ] || echo "listed in tests/windows_skips.txt but not skipped: $stale" >&2
[ -z "$unlisted$stale" ] || { echo "Windows skip list and skipped tests differ" >&2; exit 1; }

# End to end: no argument, the FSX AppPath set in the prefix's registry. The same sample tree is
# scanned natively too: the reports must agree apart from the drive prefix and the separator.
native="$root/build/debug"
[ -f "$native/CMakeCache.txt" ] || cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$native" --target tarnwick bgldump make_sample make_crosshost >/dev/null
sim="$work/sim"   # not "scenery": that folder name decides the local texture folders
"$native/tools/make_sample" "$sim"
winpath="Z:$(printf '%s' "$sim" | tr '/' '\\')"
"$wine" reg add 'HKCU\Software\Microsoft\Microsoft Games\Flight Simulator\10.0' \
  /v AppPath /t REG_SZ /d "$winpath" /f >/dev/null 2>&1
mkdir -p "$work/win" "$work/posix"
(cd "$work/win" && "$wine" "$build/tarnwick.exe" >"$work/win.out" 2>"$work/win.err") || {
  echo "tarnwick.exe failed:"; cat "$work/win.out" "$work/win.err"; exit 1; }
(cd "$work/posix" && "$native/tarnwick" "$sim" >"$work/posix.out" 2>"$work/posix.err")
grep -q ' Done!' "$work/win.out" || { echo "no closing line"; cat "$work/win.out"; exit 1; }
cmp "$work/win.out" "$work/posix.out" || { echo "console output differs"; exit 1; }
# The summary on the standard error stream names the same files, in the same order.
sed -e 's#Z:\\#/#g' -e 's#\\#/#g' "$work/win.err" >"$work/win.summary"
cmp "$work/win.summary" "$work/posix.err" || {
  echo "summary differs:"; diff "$work/win.summary" "$work/posix.err"; exit 1; }
for report in tarnwick.csv tarnwick_g.csv tarnwick_t.csv; do
  [ -f "$work/win/$report" ] || { echo "missing report $report" >&2; exit 1; }
  sed -e 's#Z:\\#/#g' -e 's#\\#/#g' "$work/win/$report" >"$work/win.$report"
  sed -e 's#\\#/#g' "$work/posix/$report" >"$work/posix.$report"
  if ! cmp -s "$work/win.$report" "$work/posix.$report"; then
    echo "$report differs between Windows and POSIX:"; diff "$work/win.$report" "$work/posix.$report" | head -40
    exit 1
  fi
done
# bgldump renders the same text on both hosts.
airport="$sim/Addon Scenery/Harbour/scenery/HARBOUR_AP.BGL"
"$wine" "$build/bgldump.exe" "Z:$(printf '%s' "$airport" | tr '/' '\\')" >"$work/dump.win"
"$native/bgldump" "$airport" >"$work/dump.posix"
cmp "$work/dump.win" "$work/dump.posix" || { echo "bgldump output differs"; exit 1; }
grep -q 'name="Tarnhaven Harbour"' "$work/dump.win" || { echo "bgldump lost the airport names"; exit 1; }
# A tree made to break sameness, through one prefix, with no argument on either host.
bash "$root/tools/crosshost.sh" "$build" "$native" "$work"
echo "Windows leg passed: unit tests, the registry-chosen scans and bgldump matching the native output"
