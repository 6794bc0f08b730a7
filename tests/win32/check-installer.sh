#!/usr/bin/env bash
# The installer under Wine, as a user without administrator rights runs it (silently here): the
# program and the Start-menu entry land in the user's own folders, the uninstaller is listed,
# and uninstalling takes all of it away again. Run inside tests/win32/session.sh.
# Usage: check-installer.sh SETUP.exe
set -uo pipefail
setup=$1
fail() { echo "installer: $*" >&2; exit 1; }

user_dir=$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')
local_app_data=$(winepath -u "$user_dir" 2>/dev/null)
start_menu=$(winepath -u "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')")/Microsoft/Windows/"Start Menu"/Programs
program=$local_app_data/Programs/DefenceTimer/defence-timer.exe
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\DefenceTimer'

wine "$setup" /S || fail "setup exited with $?"
[ -f "$program" ] || fail "no $program"
[ -f "$start_menu/答辩计时用.lnk" ] || fail "no Start-menu entry in $start_menu"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no uninstall entry"
echo "installer: installed $(file -b "$program" | cut -d, -f1) and the Start-menu entry"

# The uninstaller copies itself away and carries on from there; wait for it to finish.
wine "$(dirname "$program")/uninstall.exe" /S || fail "uninstall exited with $?"
for _ in $(seq 100); do
    [ ! -e "$program" ] && [ ! -e "$start_menu/答辩计时用.lnk" ] && break
    sleep 0.1
done
[ ! -e "$program" ] || fail "the program is still there after uninstalling"
[ ! -e "$start_menu/答辩计时用.lnk" ] || fail "the Start-menu entry is still there"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
echo "installer: uninstalled cleanly"
