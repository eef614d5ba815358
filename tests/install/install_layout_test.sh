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

while read -r file || [ -n "$file" ]; do
  [ -f "$root/$file" ] || fail "$file was not installed"
done < "$(dirname "$0")/installed_files.txt"

# Where the installed program looks for its help page.
[ -f "$root/bin/$doc_from_bin/harkdeck.html" ] ||
  fail "the program looks for its help page in bin/$doc_from_bin, where there is none"

examples="$root/share/doc/harkdeck/examples"
while read -r unit start; do
  grep -qx "ExecStart=$prefix/bin/$start" "$examples/$unit" ||
    fail "$unit does not start $prefix/bin/$start: $(grep ExecStart "$examples/$unit")"
done <<'UNITS'
harkdeck-script.service harkdeck --console /script %h/harkdeck/daily.txt
harkdeck-script@.service harkdeck --console --profile %i /script %h/harkdeck/%i/daily.txt
harkdeck-prune.service harkdeck-tool prune --keep-days 30 --keep-free 20G %h/harkdeck
harkdeck-room.service harkdeck-tool serve --listen 127.0.0.1:8473 %h/Documents/Harkdeck
UNITS
for unit in "$examples"/*.service; do
  if grep -qE '@[A-Za-z_]+@' "$unit"; then fail "$(basename "$unit") has an unreplaced variable"; fi
done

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
