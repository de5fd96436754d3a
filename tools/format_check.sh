#!/usr/bin/env bash
# The formatting check: every C++ source and header of the project as clang-format-14 writes it
# with the project's .clang-format; any difference fails, naming the file and the line. The
# generated tables (platform/*_table.inc) are data made by tools/winsort/remake.sh and not checked.
# To mend a failure: clang-format-14 -i FILE...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh" format
cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format-14 --dry-run -Werror
else
  find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format-14 --dry-run -Werror
fi
echo "format: $(git ls-files -- '*.cpp' '*.h' 2>/dev/null | wc -l) C++ files as clang-format-14 writes them"
