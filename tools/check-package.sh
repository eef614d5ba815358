#!/usr/bin/env bash
# Makes the Debian package of a built tree, checks what it holds and what it
# depends on, installs it, runs the installed programs and removes it again.
# Usage: tools/check-package.sh [BUILD-DIR]   (default build-release)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-release}"
[ -f "$build/CPackConfig.cmake" ] || {
  echo "$build is not a configured build tree: configure and build it first" >&2
  exit 2
}
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
apt=(env DEBIAN_FRONTEND=noninteractive apt-get -y -qq -o DPkg::Lock::Timeout=300)

if dpkg-query -W -f='${Status}' harkdeck 2>/dev/null | grep -q 'install ok installed'; then
  echo "harkdeck is installed already; this check installs and removes it. Remove it first:" \
    "sudo apt-get remove harkdeck" >&2
  exit 2
fi

out="$(mktemp -d)"
installed=0
cleanup() {
  if [ "$installed" -eq 1 ]; then $sudo "${apt[@]}" remove harkdeck > /dev/null; fi
  rm -rf "$out"
}
trap cleanup EXIT

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out" > /dev/null
debs=("$out"/harkdeck_*.deb)
deb="${debs[0]}"
[ -f "$deb" ] || {
  echo "cpack made no Debian package: run cpack -G DEB in $build to see why" >&2
  exit 1
}
# apt reads a local package as its own unprivileged user.
chmod 755 "$out"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}
setting() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
while read -r file || [ -n "$file" ]; do
  grep -qxF "./usr/$file" <<< "$contents" || fail "the package does not hold /usr/$file"
done < tests/install/installed_files.txt
outside="$(grep -v '^\./usr/' <<< "$contents" || true)"
[ -z "$outside" ] || fail "the package holds files outside /usr: $outside"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$(setting CMAKE_PROJECT_VERSION)" ] ||
  fail "the package's version $(field Version) is not the project's $(setting CMAKE_PROJECT_VERSION)"
[ "$(field Section)" = sound ] || fail "the package's section is $(field Section), not sound"
[ -n "$(field Maintainer)" ] || fail "the package names no maintainer"
needed=(libc6 libstdc++6)
[ "$(setting HARKDECK_PULSE)" = ON ] && needed+=(libpulse0)
[ "$(setting HARKDECK_GUI)" = ON ] && needed+=(libqt6widgets6)
depends="$(field Depends)"
for package in "${needed[@]}"; do
  tr ',' '\n' <<< "$depends" | awk '{print $1}' | grep -qxF "$package" ||
    fail "the package does not depend on $package: Depends: $depends"
done

# Marked first, so that a half-done install is taken away too.
installed=1
$sudo "${apt[@]}" install "$deb" > /dev/null
version="$(/usr/bin/harkdeck --version)" || fail "the installed harkdeck --version failed"
grep -qF "$(setting CMAKE_PROJECT_VERSION)" <<< "$version" ||
  fail "the installed harkdeck says it is $version"
/usr/bin/harkdeck-tool --help > /dev/null || fail "the installed harkdeck-tool --help failed"
grep -qx 'ExecStart=/usr/bin/harkdeck --console /script %h/harkdeck/daily.txt' \
  /usr/share/doc/harkdeck/examples/harkdeck-script.service ||
  fail "the installed script unit does not start /usr/bin/harkdeck"

[ "$failed" -eq 0 ] && echo "$(basename "$deb") holds, depends on and runs what it should"
exit "$failed"
