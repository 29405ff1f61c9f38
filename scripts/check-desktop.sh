#!/usr/bin/env bash
# Checks what the program installs into a desktop, from a finished build:
#   1. `cmake --install` into a scratch prefix puts every file in place:
#      programs, launcher, file type, icon, software-centre entry, manual pages,
#      the licence;
#   2. the launcher and the software-centre entry validate, the manual pages
#      format without warnings, and all of them use the one application id;
#   3. with the scratch prefix as the only installation, the desktop's own
#      tools take *.rcf as our type and our launcher as its default program;
#   4. given a Debian package, it holds exactly the installed files and
#      depends on the libraries the programs link.
# Usage: scripts/check-desktop.sh BUILD-FOLDER [PACKAGE.deb]
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:?usage: scripts/check-desktop.sh BUILD-FOLDER [PACKAGE.deb]}
deb=${2:-}
app_id=io.github.corvina.Vaultscope
mime_type=application/x-rcf-archive
installed=(
  bin/vaultscope
  bin/vaultscope-cli
  "share/applications/$app_id.desktop"
  "share/mime/packages/$app_id.xml"
  "share/icons/hicolor/scalable/apps/$app_id.svg"
  "share/metainfo/$app_id.metainfo.xml"
  share/man/man1/vaultscope.1
  share/man/man1/vaultscope-cli.1
  share/doc/corvina-vaultscope/copyright
)

fail() { echo "check-desktop: $*" >&2; exit 1; }
files_below() { (cd "$1" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort); }
expect_files() {
  for file in "${installed[@]}"; do
    [ -f "$1/$file" ] || fail "$2 lacks $file"
  done
  echo "$2: all ${#installed[@]} files present"
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
cmake --install "$build" --prefix "$prefix" >/dev/null
expect_files "$prefix" "cmake --install"
files_below "$prefix" >"$scratch/installed.txt"

desktop=$prefix/share/applications/$app_id.desktop
metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $app_id.desktop"
echo "desktop-file-validate: no findings"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli rejects $app_id.metainfo.xml"
for page in vaultscope vaultscope-cli; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
             "$prefix/share/man/man1/$page.1" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$page.1: $warnings"
done
echo "man --warnings: no findings"
grep -qx "Icon=$app_id" "$desktop" || fail "the launcher's icon is not $app_id"
grep -qx "MimeType=$mime_type;" "$desktop" || fail "the launcher does not take $mime_type"
grep -q "<id>$app_id</id>" "$metainfo" || fail "the software-centre id is not $app_id"
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
  fail "the software-centre entry does not launch $app_id.desktop"
grep -q "<mime-type type=\"$mime_type\">" "$prefix/share/mime/packages/$app_id.xml" ||
  fail "the file type is not $mime_type"

if [ -n "$deb" ]; then
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  arch=$(dpkg --print-architecture)
  [ "$(basename "$deb")" = "corvina-vaultscope_${version}_${arch}.deb" ] ||
    fail "package named $(basename "$deb")"
  dpkg-deb -x "$deb" "$scratch/deb"
  expect_files "$scratch/deb/usr" "$(basename "$deb")"
  files_below "$scratch/deb/usr" | diff -u "$scratch/installed.txt" - ||
    fail "the package's files differ from what cmake --install puts in place"
  [ -z "$(find "$scratch/deb" -mindepth 1 -maxdepth 1 ! -name usr)" ] || fail "the package installs outside /usr"
  depends=$(dpkg-deb --field "$deb" Depends)
  echo "Depends: $depends"
  for library in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6; do
    [[ ", $depends," == *", $library "* || ", $depends," == *", $library,"* ]] ||
      fail "the package does not depend on $library"
  done
fi

# Only the scratch prefix and the system's own types are known, no user's
# settings, and no desktop environment answers in place of the generic tools.
XDG_DATA_DIRS="$prefix/share" update-mime-database "$prefix/share/mime"
update-desktop-database "$prefix/share/applications"
mkdir -p "$scratch/home" "$scratch/work"
cp examples/sample.rcf "$scratch/work/x.rcf"
query() {
  (cd "$scratch/work" &&
    env -i PATH="$PATH" HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" \
      XDG_CONFIG_DIRS="$scratch/etc/xdg" XDG_DATA_HOME="$scratch/home/.local/share" \
      XDG_DATA_DIRS="$prefix/share:/usr/share" XDG_CURRENT_DESKTOP=X-Generic xdg-mime query "$@")
}
filetype=$(query filetype x.rcf)
echo "xdg-mime query filetype x.rcf: $filetype"
[ "$filetype" = "$mime_type" ] || fail "x.rcf is taken as $filetype"
default=$(query default "$mime_type")
echo "xdg-mime query default $mime_type: $default"
[ "$default" = "$app_id.desktop" ] || fail "$mime_type opens with '$default'"
echo "desktop checks passed"
