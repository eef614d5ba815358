#!/usr/bin/env bash
# Installs a build tree under a prefix other than the default, into a staging
# folder, and checks what landed there.
# Usage: install_layout_test.sh BUILD-DIR SOURCE-DIR DOC-FROM-BIN
set -euo pipefail
build="$1"
source="$2"
doc_from_bin="$3"
prefix=/opt/harkdeck-check
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
DESTDIR="$stage" cmake --install "$build" --prefix "$prefix" > /dev/null
root="$stage$prefix"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

for file in bin/harkdeck bin/harkdeck-tool share/doc/harkdeck/harkdeck.html \
  share/doc/harkdeck/examples/harkdeck-script.service \
  share/doc/harkdeck/examples/harkdeck-prune.service share/doc/harkdeck/examples/harkdeck-prune.timer \
  share/doc/harkdeck/examples/harkdeck-room.service \
  share/man/man1/harkdeck.1 \
  share/man/man1/harkdeck-tool.1 share/applications/harkdeck.desktop \
  share/icons/hicolor/scalable/apps/harkdeck.svg; do
  [ -f "$root/$file" ] || fail "$file was not installed"
done

# Where the installed program looks for its help page.
[ -f "$root/bin/$doc_from_bin/harkdeck.html" ] ||
  fail "the program looks for its help page in bin/$doc_from_bin, where there is none"

unit="$root/share/doc/harkdeck/examples/harkdeck-script.service"
grep -qx "ExecStart=$prefix/bin/harkdeck --console /script %h/harkdeck/daily.txt" "$unit" ||
  fail "the service unit does not start $prefix/bin/harkdeck: $(grep ExecStart "$unit")"
if grep -q '@' "$unit"; then fail "the service unit has an unreplaced variable"; fi

prune="$root/share/doc/harkdeck/examples/harkdeck-prune.service"
grep -q "^ExecStart=$prefix/bin/harkdeck-tool prune " "$prune" ||
  fail "the prune unit does not start $prefix/bin/harkdeck-tool: $(grep ExecStart "$prune")"
if grep -q '@' "$prune"; then fail "the prune unit has an unreplaced variable"; fi

room="$root/share/doc/harkdeck/examples/harkdeck-room.service"
grep -q "^ExecStart=$prefix/bin/harkdeck-tool serve " "$room" ||
  fail "the room unit does not start $prefix/bin/harkdeck-tool: $(grep ExecStart "$room")"
if grep -q '@' "$room"; then fail "the room unit has an unreplaced variable"; fi

for program in harkdeck harkdeck-tool; do
  for folder in "$(realpath "$source")" "$(realpath "$build")"; do
    if strings -a "$root/bin/$program" | grep -qF "$folder"; then
      fail "bin/$program names $folder: $(strings -a "$root/bin/$program" | grep -F "$folder" | head -3)"
    fi
  done
done

for page in harkdeck harkdeck-tool; do
  command -v man > /dev/null || break
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/share/man/man1/$page.1" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "the $page man page has faults: $warnings"
done

[ "$failed" -eq 0 ] && echo "installed under $prefix as expected"
exit "$failed"
