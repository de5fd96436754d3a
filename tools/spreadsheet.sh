#!/usr/bin/env bash
# The reports as a spreadsheet opens them: the sample is scanned below folders whose names hold
# é, ü, ß and €, LibreOffice Calc (headless) imports each report with the settings the README
# gives (Windows-1252, comma the only separator, " the string delimiter), and every cell it reads
# must be the field the report holds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" native spreadsheet
build="$root/build/debug"
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$build" --target tarnwick make_sample >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The folder names below are UTF-8: LibreOffice and Python read the paths in the locale's encoding.
export LC_ALL=C.UTF-8
tree="$work/Müller Straße/Café €uro/sim"
mkdir -p "$work/cwd" "$work/calc"
"$build/tools/make_sample" "$tree" >/dev/null
(cd "$work/cwd" && "$build/tarnwick" "$tree" >/dev/null 2>&1)

# Import: comma (44), '"' (34), Windows-1252 (1), from line 1. Export: tab (9), '"', UTF-8 (76).
for report in tarnwick.csv tarnwick_g.csv tarnwick_t.csv; do
  soffice --headless "-env:UserInstallation=file://$work/profile" --infilter="CSV:44,34,1,1" \
    --convert-to 'csv:Text - txt - csv (StarCalc):9,34,76,1' --outdir "$work/calc" \
    "$work/cwd/$report" >/dev/null 2>&1
done
python3 "$root/tools/spreadsheet_cells.py" "$work/cwd" "$work/calc" "Müller Straße/Café €uro"
