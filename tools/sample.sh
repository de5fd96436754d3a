#!/usr/bin/env bash
# Builds Tarnwick, writes the bundled sample scenery to build/sample/sim (anew each time) and scans
# it from the current folder, so the four reports land here. On a terminal the build shows its
# progress; elsewhere its output goes to build/sample-build/build.log, printed if the build fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native
build="$root/build/sample-build"
log="$build/build.log"
mkdir -p "$build"
echo "Building tarnwick, bgldump and the sample's generator (Release, in $build) ..."
failed() {
  cat "$log" >&2
  echo "The build failed; its log is $log." >&2
  exit 1
}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >"$log" 2>&1 || failed
if [ -t 1 ]; then
  cmake --build "$build" --target tarnwick bgldump make_sample
else
  cmake --build "$build" --target tarnwick bgldump make_sample >>"$log" 2>&1 || failed
fi

# Not below a folder named "scenery": the first such folder of a path decides the local textures.
sample="$root/build/sample/sim"
echo "Writing the sample scenery to $sample and scanning it:"
rm -rf "$sample"
"$build/tools/make_sample" "$sample"
"$build/tarnwick" "$sample"
echo "Reports written to $(pwd): tarnwick.csv tarnwick_g.csv tarnwick_t.csv tarnwick_p.csv"
