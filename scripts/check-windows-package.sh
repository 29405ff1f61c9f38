#!/usr/bin/env bash
# Checks the Windows packages of a Windows build, made by
# scripts/package-windows.sh, in Wine with a fresh prefix under the build folder:
#   1. the zip holds exactly vaultscope-cli.exe, README.md, LICENSE, COPYING.txt;
#   2. a silent install, without administrator rights, puts the four files
#      and the uninstaller below the user's local application data, registers
#      the uninstaller with the user's Add/Remove Programs and puts its folder
#      on the user's PATH once, after another program's entry;
#   3. `cmd /c vaultscope-cli --version` runs the installed program through
#      that PATH and prints the project's version;
#   4. a second install leaves the folder on PATH once;
#   5. the silent uninstall (the registered QuietUninstallString) removes the
#      folder, its Add/Remove Programs entry and its PATH entry, and keeps the
#      other program's entry.
# Prints how long it took.
# Usage: scripts/check-windows-package.sh BUILD-WINDOWS-FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: scripts/check-windows-package.sh BUILD-WINDOWS-FOLDER}
SECONDS=0
fail() { echo "check-windows-package: $*" >&2; exit 1; }

packages=$(scripts/package-windows.sh "$build")
zip=$(sed -n 1p <<<"$packages")
setup=$(sed -n 2p <<<"$packages")
version=$(basename "$zip" | sed 's/^vaultscope-cli-\(.*\)-windows-x64\.zip$/\1/')

listing=$(unzip -Z1 "$zip" | LC_ALL=C sort | tr '\n' ' ')
[ "$listing" = "COPYING.txt LICENSE README.md vaultscope-cli.exe " ] ||
  fail "$(basename "$zip") holds: $listing"
unzip -p "$zip" COPYING.txt | cmp -s - /usr/share/common-licenses/GPL-3 ||
  fail "COPYING.txt in the zip is not the GPL's text"
echo "zip: the four files"

export WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
WINEPREFIX=$(cd "$build" && pwd)/wine-package-check
rm -rf "$WINEPREFIX"
wine_wait() { wineserver -w; }
wineboot --init >/dev/null 2>&1
wine_wait

# The user's own variables, which Windows puts after the machine's.
environment='HKCU\Environment'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvinaVaultscope'
other='C:\Other Program\bin'
# reg query prints "    NAME    TYPE    DATA" with CRLF line ends.
reg_value() {
  wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
user_path() { reg_value "$environment" Path; }
count_in_path() {
  tr ';' '\n' <<<"$(user_path)" | grep -c -i -x -F "$1" || true
}

wine reg add "$environment" /v Path /t REG_EXPAND_SZ /d "$other" /f >/dev/null
wine_wait
echo "the user's PATH before the install: $(user_path)"
# Where the installer puts the program for this user.
folder="$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')\Programs\Corvina Vaultscope"
unix_folder=$(winepath -u "$folder" 2>/dev/null)

install() {
  wine "$setup" /S || fail "the installer ended with status $?"
  wine_wait
  wine reg query "$environment" /v Path | grep -q ' REG_EXPAND_SZ ' || fail "$1: PATH is no longer REG_EXPAND_SZ"
  [ "$(count_in_path "$folder")" = 1 ] || fail "$1: PATH holds '$folder' $(count_in_path "$folder") times: $(user_path)"
  [ "$(count_in_path "$other")" = 1 ] || fail "$1: PATH lost '$other': $(user_path)"
  echo "$1: PATH holds the folder once: $(user_path)"
}

install "first install"
for file in vaultscope-cli.exe README.md LICENSE COPYING.txt Uninstall.exe; do
  [ -f "$unix_folder/$file" ] || fail "the install lacks $file"
done
cmp -s "$unix_folder/vaultscope-cli.exe" "$build/cli/vaultscope-cli.exe" || fail "the installed program is not the build's"
echo "files: all five in $folder"
[ "$(reg_value "$uninstall_key" DisplayVersion)" = "$version" ] || fail "the uninstall entry's DisplayVersion is not $version"
[ "$(reg_value "$uninstall_key" Publisher)" = "The Corvina Vaultscope developers" ] || fail "the uninstall entry's Publisher is wrong"
[ "$(reg_value "$uninstall_key" InstallLocation)" = "$folder" ] || fail "the uninstall entry's InstallLocation is wrong"
quiet=$(reg_value "$uninstall_key" QuietUninstallString)
[ "$quiet" = "\"$folder\\Uninstall.exe\" /S" ] || fail "QuietUninstallString is '$quiet'"
echo "uninstall entry: $(reg_value "$uninstall_key" DisplayName), QuietUninstallString $quiet"

# A new wineserver builds the environment of its first process anew from the registry.
wineserver -k || true
wine_wait
printed=$(cd /tmp && wine cmd /c vaultscope-cli --version 2>&1 | tr -d '\r') ||
  fail "cmd /c vaultscope-cli --version failed: $printed"
[ "$printed" = "vaultscope-cli $version" ] || fail "cmd /c vaultscope-cli --version printed '$printed'"
echo "through PATH: $printed"

install "second install"

uninstaller=$(sed -n 's/^"\(.*\)" \/S$/\1/p' <<<"$quiet")
# The uninstaller copies itself to a temporary folder, starts the copy and
# returns at once: the wineserver lasts until the copy is done.
wine "$uninstaller" /S || fail "the uninstaller ended with status $?"
wine_wait
[ ! -e "$unix_folder" ] || fail "the uninstall left $(find "$unix_folder" -mindepth 1 -printf "%P ")in the folder"
! wine reg query "$uninstall_key" >/dev/null 2>&1 || fail "the uninstall left its Add/Remove Programs entry"
[ "$(count_in_path "$folder")" = 0 ] || fail "the uninstall left '$folder' on PATH: $(user_path)"
[ "$(count_in_path "$other")" = 1 ] || fail "the uninstall took '$other' from PATH: $(user_path)"
echo "uninstall: folder, entry and PATH entry gone; PATH now: $(user_path)"

rm -rf "$WINEPREFIX"
echo "Windows package checks passed in ${SECONDS} s"
