#!/usr/bin/env bash
# The fuzz smoke leg: builds both fuzz targets (clang, libFuzzer, ASan + UBSan), makes the seed
# corpus and fuzzes each target for FUZZ_SMOKE_SECONDS (default 120) from the seeds alone, both
# at once, with -timeout=2 -rss_limit_mb=512. Any crash, timeout, leak or out-of-memory fails the
# leg; the input that caused it is kept under build/fuzz-smoke/artifacts/. Prints each target's
# execution count.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native fuzz
export FUZZ_BUILD="$root/build/fuzz-smoke" FUZZ_NO_BUILD=1
seconds=${FUZZ_SMOKE_SECONDS:-120}
targets=(bgl_render lib_scan)

cxx=$(command -v clang++-14 || command -v clang++)
cmake -S "$root" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER="$cxx" -DTARNWICK_FUZZ=ON -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$FUZZ_BUILD" --target "${targets[@]/#/fuzz_}" fuzz_make_seeds
rm -rf "$FUZZ_BUILD/corpus" "$FUZZ_BUILD/artifacts"

pids=()
for target in "${targets[@]}"; do
  "$root/fuzz/run" "$target" "$seconds" >"$FUZZ_BUILD/$target.smoke" 2>&1 &
  pids+=($!)
done
failed=0
for i in "${!targets[@]}"; do
  status=0
  wait "${pids[$i]}" || status=$?
  target=${targets[$i]}
  echo "--- $target"
  grep -E '^stat::peak_rss_mb|^fuzz/run: .* executions' \
    "$FUZZ_BUILD/$target.smoke" || true
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz smoke: $target FAILED (exit $status)" >&2
    tail -n 60 "$FUZZ_BUILD/logs/$target.log" >&2 || true
  fi
done
exit "$failed"
