#!/bin/sh
# Every sub-command and option that zep-printer-app --help lists has an
# entry of its own in the man page: under SUB-COMMANDS and OPTIONS.
# Usage: sub_commands_test.sh PROGRAM MAN_PAGE
program=$1
page=$2
help=$("$program" --help) || { echo "$program --help failed" >&2; exit 1; }
text=$(groff -man -Tascii -P-cbou "$page" 2>&1) || exit 1
section() {
  printf '%s\n' "$text" | sed -n "/^$1\$/,/^[A-Z]/p"
}
commands=$(printf '%s\n' "$help" | sed -n '/^Sub-commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p')
options=$(printf '%s\n' "$help" | sed -n '/^Options:/,/^$/s/^  \(-[a-z]\) .*/\1/p')
[ -n "$commands" ] && [ -n "$options" ] ||
  { echo "no sub-commands or options in --help" >&2; exit 1; }
missing=""
for command in $commands; do
  section SUB-COMMANDS | grep -qE "^       $command( |\$)" ||
    missing="$missing sub-command:$command"
done
for option in $options; do
  section OPTIONS | grep -qE "^       $option( |\$)" ||
    missing="$missing option:$option"
done
if [ -n "$missing" ]; then
  echo "not in the man page:$missing" >&2
  exit 1
fi
