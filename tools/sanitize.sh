#!/usr/bin/env bash
# The whole test suite built with clang, AddressSanitizer and UndefinedBehaviorSanitizer, halting on
# the first error; the end-to-end tests in it run the sanitized programs. Then the sanitized
# programs run end to end on the bundled sample scenery.
# Usage: tools/sanitize.sh [BUILD_FOLDER] (default build/sanitize)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native clang
build=${1:-"$root/build/sanitize"}
cxx=$(command -v clang++-14 || command -v clang++)
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER="$cxx" \
  -DTARNWICK_SANITIZE=ON >/dev/null
cmake --build "$build"
# Exported, so the programs that the end-to-end tests start halt and report as well. A report
# ends a program with SIGABRT, or with LeakSanitizer's exit code 23: never the 0 or 1 of a run.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"

# The programs on the bundled sample: the scan over the whole tree, bgldump on each BGL file with
# every kind loaded (exit 1 for the sample's damaged files).
sample="$build/sample"
rm -rf "$sample"
mkdir -p "$sample/cwd"
"$build/tools/make_sample" "$sample/sim" >/dev/null
(cd "$sample/cwd" && "$build/tarnwick" "$sample/sim" >/dev/null)
for report in tarnwick.csv tarnwick_g.csv tarnwick_t.csv; do
  [ -s "$sample/cwd/$report" ] || { echo "sanitize: the sample scan wrote no $report" >&2; exit 1; }
done
dumped=0
while IFS= read -r -d '' file; do
  status=0
  "$build/bgldump" "$file" >/dev/null 2>"$sample/bgldump.err" || status=$?
  if [ "$status" -gt 1 ]; then
    echo "sanitize: bgldump $file ended with $status" >&2
    cat "$sample/bgldump.err" >&2
    exit 1
  fi
  dumped=$((dumped + 1))
done < <(find "$sample/sim" -iname '*.bgl' -print0)
echo "sanitize: the sample scanned and $dumped BGL files dumped by the sanitized programs"
