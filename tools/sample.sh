#!/usr/bin/env bash
# Builds Tarnwick, writes the bundled sample scenery to build/sample/sim (anew each time) and scans
# it from the current folder, so the three reports land here.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native
build="$root/build/sample-build"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target tarnwick bgldump make_sample >/dev/null

# Not below a folder named "scenery": the first such folder of a path decides the local textures.
sample="$root/build/sample/sim"
rm -rf "$sample"
"$build/tools/make_sample" "$sample"
"$build/tarnwick" "$sample"
echo "Reports written to $(pwd): tarnwick.csv tarnwick_g.csv tarnwick_t.csv"
