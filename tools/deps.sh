#!/usr/bin/env bash
# Installs the Debian packages (Debian 12) a build needs, when missing; the package lists are
# updated only then.
# Usage: tools/deps.sh [native|windows|clang|fuzz|bench|format|package|spreadsheet]...
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev nlohmann-json3-dev)
german_locale=0
for leg in "$@"; do
  case "$leg" in
    # The tests read the decimal separator of a locale that writes "," and the reports with
    # Python's csv module; man reads the manual pages of the checkout (README).
    native) packages+=(locales python3 man-db); german_locale=1 ;;
    windows) packages+=(g++-mingw-w64-x86-64-posix wine64) ;;
    # llvm-14 brings the symbolizer that puts source lines into sanitizer and fuzzer reports.
    clang|fuzz) packages+=(clang-14 libclang-rt-14-dev llvm-14) ;;
    bench) packages+=(libbenchmark-dev) ;;
    format) packages+=(clang-format-14) ;;
    # CPackDeb needs file to find the dependencies of the programs.
    package) packages+=(dpkg-dev file man-db) ;;
    # LibreOffice Calc without its desktop, to open the reports as a spreadsheet does.
    spreadsheet) packages+=(libreoffice-calc-nogui python3) ;;
    *) echo "unknown leg: $leg" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
install_missing() {
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages: ${missing[*]} (install them with apt-get as root)" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  # Another install may be running: wait for its lock rather than fail.
  local apt=(apt-get -o DPkg::Lock::Timeout=300)
  # The lock of the package lists has no timeout of its own: try again while another update holds
  # it.
  local waited status log
  for ((waited = 0; ; waited += 5)); do
    status=0
    log=$("${apt[@]}" update -qq 2>&1) || status=$?
    if [ "$status" -ne 0 ] && [ "$waited" -lt 300 ] && grep -q 'Could not get lock' <<<"$log"; then
      [ "$waited" -gt 0 ] || echo "deps: waiting for another update of the package lists" >&2
      sleep 5
      continue
    fi
    [ -z "$log" ] || echo "$log" >&2
    [ "$status" -eq 0 ] || exit "$status"
    break
  done
  "${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
}
install_missing

if [ "$german_locale" -eq 1 ] && ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing locale de_DE.UTF-8 (generate it with locale-gen as root)" >&2
    exit 1
  fi
  sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen && locale-gen
fi
