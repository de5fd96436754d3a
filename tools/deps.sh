#!/usr/bin/env bash
# Installs the Debian packages (Debian 12) a build needs, when missing; the package lists are
# updated only then. Says nothing when all is there; otherwise one line per step, the package
# manager's own output going to a log (build/deps.log), whose path and last lines it prints when
# a step fails.
# Usage: tools/deps.sh [native|windows|clang|fuzz|bench|format|package|spreadsheet]...
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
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
    # The files to check are those git tracks; .ci/run also clones the checkout with it.
    format) packages+=(clang-format-14 git) ;;
    # CPackDeb needs file to find the dependencies of the programs.
    package) packages+=(dpkg-dev file man-db) ;;
    # LibreOffice Calc without its desktop, to open the reports as a spreadsheet does.
    spreadsheet) packages+=(libreoffice-calc-nogui python3) ;;
    *) echo "unknown leg: $leg" >&2; exit 2 ;;
  esac
done
missing=()
for p in $(printf '%s\n' "${packages[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
need_locale=0
if [ "$german_locale" -eq 1 ] && ! locale -a 2>/dev/null | grep -qx 'de_DE.utf8'; then
  need_locale=1
fi
[ ${#missing[@]} -gt 0 ] || [ "$need_locale" -eq 1 ] || exit 0

if [ "$(id -u)" -ne 0 ]; then
  [ ${#missing[@]} -eq 0 ] ||
    echo "missing packages: ${missing[*]} (install them with apt-get as root)" >&2
  [ "$need_locale" -eq 0 ] ||
    echo "missing locale de_DE.UTF-8 (generate it with locale-gen as root)" >&2
  exit 1
fi

log="$root/build/deps.log"
{ mkdir -p "$root/build" && : >"$log"; } 2>/dev/null || log=$(mktemp "${TMPDIR:-/tmp}/deps.XXXXXX.log")
exec 3>&2  # the caller's standard error, for what a step says while its output goes to the log
# One step: its line, then the command with its output in the log; on failure the log's end.
step() {
  local what=$1
  shift
  echo "deps: $what"
  echo "=== deps: $what" >>"$log"
  "$@" >>"$log" 2>&1 && return 0
  local status=$?
  {
    echo "deps: failed ($what), exit code $status; the last lines of $log:"
    tail -n 20 "$log" | sed 's/^/  /'
  } >&3
  exit "$status"
}

export DEBIAN_FRONTEND=noninteractive
# Another install may be running: wait for its lock rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=300)
# The lock of the package lists has no timeout of its own: try again while another update holds
# it, for five minutes at most.
update_lists() {
  local waited status
  for ((waited = 0; ; waited += 5)); do
    status=0
    "${apt[@]}" update -q >"$log.update" 2>&1 || status=$?
    cat "$log.update"
    if [ "$status" -ne 0 ] && [ "$waited" -lt 300 ] && grep -q 'Could not get lock' "$log.update"; then
      [ "$waited" -gt 0 ] || echo "deps: waiting for another update of the package lists" >&3
      sleep 5
      continue
    fi
    rm -f "$log.update"
    return "$status"
  done
}
if [ ${#missing[@]} -gt 0 ]; then
  step "updating the package lists" update_lists
  count="${#missing[@]} packages"
  [ ${#missing[@]} -gt 1 ] || count="1 package"
  step "installing $count: ${missing[*]}" \
    "${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
fi
if [ "$need_locale" -eq 1 ]; then
  step "generating the locale de_DE.UTF-8" \
    bash -c "sed -i 's/^# *de_DE.UTF-8/de_DE.UTF-8/' /etc/locale.gen && locale-gen"
fi
echo "deps: done (the package manager's output is in $log)"
