#!/usr/bin/env bash
# Packs a Windows build of the command line, BUILD-WINDOWS-FOLDER/cli/vaultscope-cli.exe,
# for Windows x64 as
#   vaultscope-cli-<version>-windows-x64.zip        the program, README.md, LICENSE
#                                                   and the GPL's text as COPYING.txt;
#   vaultscope-cli-<version>-windows-x64-setup.exe  an NSIS installer of the same files
#                                                   (packaging/windows/vaultscope-cli.nsi).
# The GPL's text is the build machine's /usr/share/common-licenses/GPL-3. The
# version is the build folder's project version, or else the one in CMakeLists.txt.
# Usage: scripts/package-windows.sh BUILD-WINDOWS-FOLDER [OUTPUT-FOLDER]
#        (default output folder: the build folder)
# Prints the two files' paths on standard output, and all else on standard error.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: scripts/package-windows.sh BUILD-WINDOWS-FOLDER [OUTPUT-FOLDER]"
build=${1:?$usage}
out=${2:-$build}
exe=$build/cli/vaultscope-cli.exe
gpl=/usr/share/common-licenses/GPL-3

fail() { echo "package-windows: $*" >&2; exit 1; }
[ -f "$exe" ] || fail "no $exe: build the Windows command line first"
[ -f "$gpl" ] || fail "no $gpl, the GPL's text (Debian's base-files package ships it)"
for tool in zip makensis; do
  command -v "$tool" >/dev/null || fail "$tool is missing (apt-get install zip nsis)"
done

version=
[ -f "$build/CMakeCache.txt" ] && version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || version=$(sed -n 's/^project([A-Za-z]* VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt or CMakeLists.txt"

mkdir -p "$out"
out=$(cd "$out" && pwd)
name=vaultscope-cli-$version-windows-x64
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/vaultscope-cli.exe"
cp README.md LICENSE "$stage/"
cp "$gpl" "$stage/COPYING.txt"

rm -f "$out/$name.zip" "$out/$name-setup.exe"
(cd "$stage" && zip -q -X "$out/$name.zip" vaultscope-cli.exe README.md LICENSE COPYING.txt)
makensis -V2 -DVERSION="$version" -DEXE="$stage/vaultscope-cli.exe" -DREADME="$stage/README.md" \
  -DLICENSE="$stage/LICENSE" -DCOPYING="$stage/COPYING.txt" -DOUTFILE="$out/$name-setup.exe" \
  packaging/windows/vaultscope-cli.nsi >&2
echo "$out/$name.zip"
echo "$out/$name-setup.exe"
