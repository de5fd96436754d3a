#!/usr/bin/env bash
# The threaded scan under ThreadSanitizer (clang): the platform's, the scan's and the programs'
# tests (the last run the sanitized tarnwick), then a scan of the small benchmark tree on 8
# threads. Any report of a data race ends a program with exit code 66 and fails the leg.
# Usage: tools/tsan.sh [BUILD_FOLDER] (default build/tsan)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native clang bench
build=${1:-"$root/build/tsan"}
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="$cxx" \
  -DTARNWICK_TSAN=ON -DTARNWICK_BENCH=ON >/dev/null
cmake --build "$build" --target tarnwick bgldump make_sample platform_tests scan_tests app_tests \
  tarnwick_bench_gen
export TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" -R '^(platform_tests|scan_tests|app_tests)\.'

tree="$build/bench-small"
[ -f "$tree/manifest" ] || "$build/bench/tarnwick_bench_gen" small "$tree" >/dev/null
mkdir -p "$build/tsan-scan"
status=0
(cd "$build/tsan-scan" && TARNWICK_THREADS=8 "$build/tarnwick" "$tree" >/dev/null 2>err) || status=$?
if [ "$status" -ne 0 ]; then
  echo "tsan: the scan of the small tree on 8 threads ended with $status" >&2
  cat "$build/tsan-scan/err" >&2
  exit 1
fi
echo "tsan: the tests and a scan of the small tree on 8 threads ran without a data race"
