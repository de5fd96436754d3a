#!/usr/bin/env bash
# Builds Tarnwick and runs the whole test suite on this host: Debug, g++, in build/debug, the folder
# of the debug preset (cmake --preset debug).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native
build="$root/build/debug"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "$@" >/dev/null
cmake --build "$build"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
