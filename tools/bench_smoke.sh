#!/usr/bin/env bash
# CI leg: builds the benchmarks and runs the small preset once, so that they keep working. The
# figures it prints are not checked: the machine CI runs on is shared and says nothing of speed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native bench
BENCH_RUNS=1 BENCH_FIGURES_ONLY=1 bash "$root/bench/run" small
cmake --build "$root/build/bench" -j "${BENCH_JOBS:-4}" --target tarnwick_microbench >/dev/null
