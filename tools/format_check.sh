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
  mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
else
  # Not a checkout (an unpacked copy): every C++ file outside the build folders.
  mapfile -d '' files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0)
fi
[ ${#files[@]} -gt 0 ] || { echo "format: no C++ file found below $root" >&2; exit 1; }
clang-format-14 --dry-run -Werror "${files[@]}"
echo "format: ${#files[@]} C++ files as clang-format-14 writes them"
