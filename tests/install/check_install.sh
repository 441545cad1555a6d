#!/usr/bin/env bash
# Installs Korinto into a fresh folder whose path holds a blank and checks what lands there: the
# program, its guide, the icon at every size and a desktop entry that starts it from that folder.
# Usage: check_install.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
prefix="$work/Korinto folder"
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
for f in korinto korinto.txt korinto.desktop korinto-16.png korinto-32.png korinto-48.png korinto-256.png; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/korinto" ] || fail "korinto is not executable"
for size in 16 32 48 256; do
  dims="$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$prefix/korinto-$size.png")"
  [ "$dims" = "${size}x${size}" ] || fail "korinto-$size.png is $dims"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/korinto.desktop" || fail "the desktop entry does not validate"
fi
grep -qxF "Exec=\"$prefix/korinto\"" "$prefix/korinto.desktop" || fail "Exec does not start the installed program"
grep -qxF "Path=$prefix" "$prefix/korinto.desktop" || fail "Path is not the install folder"
grep -qxF "Icon=$prefix/korinto-256.png" "$prefix/korinto.desktop" || fail "Icon is not the installed icon"
grep -qx 'Keywords\[ja\]=メール;携帯;文字数;バイト;' "$prefix/korinto.desktop" || fail "the desktop entry lacks its keywords"
echo "install layout: 1 passed, 0 failed"
