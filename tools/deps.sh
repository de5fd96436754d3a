#!/usr/bin/env bash
# Installs the Debian packages a build needs, when missing. Usage: tools/deps.sh [native|windows|fuzz|bench]...
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libicu-dev pkg-config)
for leg in "$@"; do
  case "$leg" in
    native) ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64) ;;
    clang|fuzz) packages+=(clang-14 libclang-rt-14-dev) ;;
    bench) packages+=(libbenchmark-dev) ;;
    *) echo "unknown leg: $leg" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
if [ "$(id -u)" -ne 0 ]; then
  echo "missing packages: ${missing[*]} (install them with apt-get as root)" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
