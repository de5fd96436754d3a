#!/usr/bin/env bash
# The cross-host check: one tree made to break sameness (tools/make_crosshost.cpp), laid in a Wine
# prefix below a folder whose name is not ASCII, scanned by both builds with no argument: the
# Windows build under Wine takes the folder from the prefix's registry, the POSIX build from the
# same prefix's user.reg. The console output and the three reports must be byte-identical once
# the Windows paths are written in the POSIX form (drive folder and separator). The registry spells
# the folder in other letter case than the disk (the drive letter too): both builds read the
# folder on disk, and both reports show it as the registry spells it.
# Usage: tools/crosshost.sh WINDOWS_BUILD NATIVE_BUILD WORK_FOLDER  (WINEPREFIX set and booted)
set -euo pipefail
win=$1 native=$2 work=$3
wine=/usr/lib/wine/wine64
# Wine names files in the locale's encoding: UTF-8, as a POSIX user's files are.
export LC_ALL=C.UTF-8
app='Flight Sim Caf\xC3\xA9'      # UTF-8 on disk
shown='flight SIM caf\xC3\x89'     # "c:\flight SIM cafÉ" in the registry

folder="$WINEPREFIX/drive_c/$(printf "$app")"
names=$("$native/tools/make_crosshost" "$folder")

# The registry value in a UTF-16 .reg file, so that no code page stands between it and Wine.
reg="$work/crosshost.reg"
{
  printf '\xFF\xFE'
  printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Microsoft Games\\Flight Simulator\\10.0]\r\n"AppPath"="c:\\\\%s"\r\n' \
    "$(printf "$shown")" | iconv -f UTF-8 -t UTF-16LE
} >"$reg"
"$wine" regedit /S "$(printf 'Z:%s' "$reg" | tr '/' '\\')" >/dev/null 2>&1
/usr/lib/wine/wineserver -w  # the registry reaches user.reg when the server ends

mkdir -p "$work/xwin" "$work/xposix"
(cd "$work/xwin" && "$wine" "$win/tarnwick.exe" >"$work/xwin.out" 2>"$work/xwin.err") || {
  echo "crosshost: tarnwick.exe failed:"; cat "$work/xwin.out" "$work/xwin.err"; exit 1; }
(cd "$work/xposix" && "$native/tarnwick" >"$work/xposix.out" 2>"$work/xposix.err") || {
  echo "crosshost: tarnwick failed:"; cat "$work/xposix.out" "$work/xposix.err"; exit 1; }
grep -q ' Done!' "$work/xwin.out" || { echo "crosshost: no scan under Wine"; cat "$work/xwin.out"; exit 1; }
cmp "$work/xwin.out" "$work/xposix.out" || { echo "crosshost: console output differs"; exit 1; }

# The drive's host folder as the POSIX reports write it (ASCII here: the prefix is a temporary
# folder).
drive=$(realpath "$WINEPREFIX/dosdevices/c:")
lines=0
for report in tarnwick.csv tarnwick_g.csv tarnwick_t.csv; do
  sed -e "s#[Cc]:\\\\#$drive/#g" -e 's#\\#/#g' "$work/xwin/$report" >"$work/xwin.$report"
  if ! cmp -s "$work/xwin.$report" "$work/xposix/$report"; then
    echo "crosshost: $report differs between Windows and POSIX:"
    diff <(cat -v "$work/xwin.$report") <(cat -v "$work/xposix/$report") | head -40
    exit 1
  fi
  lines=$((lines + $(wc -l <"$work/xposix/$report")))
done
# The reports show the registry's spelling (in Windows-1252), not the disk's.
LC_ALL=C grep -qF "$drive/$(printf 'flight SIM caf\xC9')/" "$work/xposix/tarnwick.csv" || {
  echo "crosshost: the reports do not show the folder as the registry spells it"; exit 1; }
echo "crosshost: $names names in the tree, $lines report lines byte-identical on both hosts"
