#!/usr/bin/env bash
# The packages: a Debian package of a native Release build (build/package, without the tests) and
# a ZIP of the Windows cross-build (build/windows as tools/windows.sh leaves it; configured and
# built here only when it is missing), each in its build's packages/ folder. With --deb, the Debian
# package alone: no cross-build, nor the packages it needs.
# With --check (as root; CI does this) it then installs the Debian package, scans the sample with
# the installed tarnwick from a folder outside the tree, compares the console output and the
# reports with those of the tree's own build (build/debug), and formats both manual pages with
# man's warnings on, failing on any warning. A package it installed is removed again at the end.
# Usage: tools/package.sh [--deb] [--check]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
check=0 windows_zip=1
for option in "$@"; do
  case "$option" in
    --deb) windows_zip=0 ;;
    --check) check=1 ;;
    *) echo "usage: tools/package.sh [--deb] [--check]" >&2; exit 2 ;;
  esac
done
legs=(package)
[ "$check" -eq 0 ] || legs+=(native)
[ "$windows_zip" -eq 0 ] || legs+=(windows)
"$root/tools/deps.sh" "${legs[@]}"
programs=(tarnwick bgldump)
log=$(mktemp)
trap 'rm -f "$log"' EXIT
# A command whose output is kept, and shown only when it fails.
quiet() { "$@" >"$log" 2>&1 || { cat "$log" >&2; echo "package: failed: $*" >&2; exit 1; }; }

native="$root/build/package"
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARNWICK_TESTS=OFF >/dev/null
cmake --build "$native" --target "${programs[@]}"
rm -rf "$native/packages"
(cd "$native" && quiet cpack)

deb=$(echo "$native"/packages/tarnwick_*.deb)
[ -f "$deb" ] || { echo "package: the Debian package is missing" >&2; exit 1; }
echo "package: $deb"
dpkg-deb --field "$deb" Package Version Architecture Depends | sed 's/^/  /'
dpkg-deb --contents "$deb" | awk '$NF !~ /\/$/ {print "  " $NF}'

if [ "$windows_zip" -eq 1 ]; then
  windows="$root/build/windows"
  if [ ! -f "$windows/build.ninja" ]; then
    cmake -S "$root" -B "$windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" >/dev/null
  fi
  cmake --build "$windows" --target "${programs[@]}"
  rm -rf "$windows/packages"
  (cd "$windows" && quiet cpack)
  zip=$(echo "$windows"/packages/tarnwick-*-win64.zip)
  [ -f "$zip" ] || { echo "package: the Windows ZIP is missing" >&2; exit 1; }
  echo "package: $zip"
  top=$(basename "$zip" .zip)
  listing=$(cd "$windows/packages" && cmake -E tar tf "$(basename "$zip")" | grep -v '/$' | sort)
  expected=$(printf '%s\n' "$top/README.txt" "$top/bgldump.exe" "$top/tarnwick.exe")
  echo "$listing" | sed 's/^/  /'
  [ "$listing" = "$expected" ] || { echo "package: the ZIP should hold $expected" >&2; exit 1; }
fi
[ "$check" -eq 1 ] || exit 0

# The check: one at a time on this machine, since it installs into the system.
exec 9>/var/lock/tarnwick-package-check.lock
flock 9
work=$(mktemp -d)
installed_here=0
dpkg-query -W -f='${Status}' tarnwick 2>/dev/null | grep -q 'install ok installed' || installed_here=1
cleanup() {
  rm -rf "$work" "$log"
  if [ "$installed_here" -eq 1 ]; then
    apt-get -o DPkg::Lock::Timeout=300 remove -y -qq tarnwick >/dev/null || true
  fi
}
trap cleanup EXIT
echo "package: installing $deb"
export DEBIAN_FRONTEND=noninteractive
quiet apt-get -o DPkg::Lock::Timeout=300 install -y -qq --reinstall --no-install-recommends "$deb"
for program in "${programs[@]}"; do
  found=$(command -v "$program" || true)
  [ "$found" = "/usr/bin/$program" ] || {
    echo "package: $program is not the package's /usr/bin/$program but ${found:-nowhere} on PATH" \
      "(an install below /usr/local shadows it: README, Install)" >&2
    exit 1
  }
done
version=$(dpkg-query -W -f='${Version}' tarnwick)
[ "$(bgldump --version)" = "bgldump (Tarnwick) $version"$'\r' ] || {
  echo "package: bgldump --version does not say $version" >&2; exit 1; }

# The installed programs against the tree's own build, on the sample, from folders outside it.
tree="$root/build/debug"
[ -f "$tree/CMakeCache.txt" ] || cmake -S "$root" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$tree" --target "${programs[@]}" make_sample >/dev/null
sim="$work/sim"
"$tree/tools/make_sample" "$sim"
mkdir "$work/installed" "$work/tree"
(cd "$work/installed" && tarnwick "$sim" >console.txt)
(cd "$work/tree" && "$tree/tarnwick" "$sim" >console.txt)
for file in console.txt tarnwick.csv tarnwick_g.csv tarnwick_t.csv; do
  cmp "$work/installed/$file" "$work/tree/$file" || {
    echo "package: the installed tarnwick wrote another $file" >&2; exit 1; }
done
airport="$sim/Addon Scenery/Harbour/scenery/HARBOUR_AP.BGL"
cmp <(bgldump "$airport") <("$tree/bgldump" "$airport") || {
  echo "package: the installed bgldump wrote other text" >&2; exit 1; }

# The manual pages as installed; where this machine's dpkg leaves manual pages out, as packaged.
for page in "${programs[@]}"; do
  file=$(man -w "$page" 2>/dev/null) || {
    dpkg-deb -x "$deb" "$work/deb"
    file="$work/deb/usr/share/man/man1/$page.1"
    echo "package: the manual page of $page is not installed here; checking the packaged one"
  }
  LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$file" >"$work/$page.txt" 2>"$work/$page.warnings"
  if [ -s "$work/$page.warnings" ]; then
    echo "package: man warns on $file:" >&2
    cat "$work/$page.warnings" >&2
    exit 1
  fi
  echo "package: man $page: $(wc -l <"$work/$page.txt") lines, no warnings ($file)"
done
echo "package: the installed programs scanned the sample as the tree's build does"
