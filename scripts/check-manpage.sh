#!/usr/bin/env bash
# Checks that the manual page describes every option the program's --help
# lists, so that neither can gain an option the other lacks: for the program
# and for each subcommand that `vaultscope-cli --help` names, each -x and
# --long of the Options section must open a line of the rendered page, as the
# heading of the paragraph that describes it; a mere mention in a synopsis or
# another option's text does not count.
# Usage: scripts/check-manpage.sh BUILD-FOLDER
set -euo pipefail

build=${1:?usage: scripts/check-manpage.sh BUILD-FOLDER}
cli=$build/cli/vaultscope-cli
page=$build/cli/vaultscope-cli.1
[ -x "$cli" ] || { echo "check-manpage: no program at $cli" >&2; exit 1; }
[ -f "$page" ] || { echo "check-manpage: no manual page at $page" >&2; exit 1; }

# Plain text, wide enough and unhyphenated, so that no option name is split.
rendered=$(LC_ALL=C groff -man -Tascii -rLL=400n -rHY=0 -P-cbou "$page")

# The first column of the Options section: "  -l,--long ..." gives -l and --long.
options_of() {
  "$cli" "$@" --help | awk '
    /^[^ ]/ { inside = ($0 == "Options:") ; next }
    inside && /^  -/ { n = split($1, names, ","); for (i = 1; i <= n; i++) print names[i] }'
}

subcommands=$("$cli" --help | awk '
  /^[^ ]/ { inside = ($0 == "Subcommands:"); next }
  inside && /^  [a-z]/ { print $1 }')
[ -n "$subcommands" ] || { echo "check-manpage: vaultscope-cli --help lists no subcommand" >&2; exit 1; }

missing=() checked=0
for command in "" $subcommands; do
  options=$(options_of ${command:+"$command"})
  [ -n "$options" ] || { echo "check-manpage: vaultscope-cli $command --help lists no option" >&2; exit 1; }
  for option in $options; do
    checked=$((checked + 1))
    # Options hold only letters, digits and dashes, so they need no escaping.
    grep -qE -- "^ +(-[^ ,]+, )*$option([ ,]|$)" <<<"$rendered" ||
      missing+=("vaultscope-cli${command:+ $command} $option")
  done
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "check-manpage: $page describes none of these options that --help lists:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
echo "check-manpage: all $checked options of --help are described in vaultscope-cli.1"
