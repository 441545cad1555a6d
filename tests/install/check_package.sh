#!/usr/bin/env bash
# Builds the Debian package and checks it as apt and a desktop would see it: its files, its
# dependencies, the program started from the unpacked package, and Debian's and freedesktop's
# validators on what it ships. Exits 77 (skipped) where dpkg-deb is missing.
# Usage: check_package.sh SOURCE_DIR PACKAGE_BUILD_DIR
set -euo pipefail
src="$1"
build="$2"
if ! command -v dpkg-deb >/dev/null; then
  echo "SKIP: dpkg-deb is missing, so no Debian package can be built here"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if ! deb="$(KORINTO_PACKAGE_JOBS=4 "$src/scripts/package.sh" "$build" "$work" 2>"$work/build.log")"; then
  cat "$work/build.log"
  echo "FAIL: scripts/package.sh did not build the package"
  exit 1
fi
echo "built $(basename "$deb")"

# The files, exactly: nothing missing, nothing stray.
sizes="16 24 32 48 64 128 256 512"
{
  echo ./usr/bin/korinto
  echo ./usr/share/applications/korinto.desktop
  echo ./usr/share/doc/korinto/changelog.gz
  echo ./usr/share/doc/korinto/copyright
  for s in $sizes; do echo "./usr/share/icons/hicolor/${s}x${s}/apps/korinto.png"; done
  echo ./usr/share/icons/hicolor/scalable/apps/korinto.svg
  echo ./usr/share/korinto/korinto.txt
  echo ./usr/share/man/ja/man1/korinto.1.gz
  echo ./usr/share/man/man1/korinto.1.gz
  echo ./usr/share/metainfo/korinto.metainfo.xml
} | sort >"$work/expected"
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort >"$work/actual"
diff -u "$work/expected" "$work/actual" || fail "the package's files differ from the list above"

# What the linker sees (computed) and what is only loaded at run time (declared).
depends="$(dpkg-deb -f "$deb" Depends)"
for p in libc6 libqt6widgets6 libcurl4 xdg-utils fonts-ipafont-gothic qt6-translations-l10n; do
  grep -Eq "(^|, )$p( |,|$)" <<<"$depends" || fail "Depends lacks $p: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
# No display: --version must answer from the terminal alone.
if version="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/korinto" --version 2>&1)"; then
  [ "$version" = "Korinto 3.1" ] || fail "usr/bin/korinto --version printed: $version"
else
  fail "usr/bin/korinto --version failed: $version"
fi

desktop="$root/usr/share/applications/korinto.desktop"
desktop-file-validate "$desktop" || fail "the desktop entry does not validate"
grep -qx 'Exec=korinto' "$desktop" || fail "the desktop entry does not start korinto by name"
grep -qx 'Icon=korinto' "$desktop" || fail "the desktop entry does not name the theme's icon"
grep -q '^Path=' "$desktop" && fail "the desktop entry names a working folder"
appstreamcli validate --no-net "$root/usr/share/metainfo/korinto.metainfo.xml" ||
  fail "the AppStream entry does not validate"

for s in $sizes; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/korinto.png"
  dims="$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")" ||
    dims="not a PNG"
  [ "$dims" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $dims"
done

# Both manual pages render without a warning from man or groff; the English one in any locale.
for page in man/man1 man/ja/man1; do
  for locale in C.UTF-8 C; do
    [ "$page" = man/ja/man1 ] && [ "$locale" = C ] && continue
    LC_ALL="$locale" MANWIDTH=80 man --warnings -l "$root/usr/share/$page/korinto.1.gz" \
      >"$work/page" 2>"$work/warnings" || fail "$page/korinto.1 does not render in $locale"
    [ -s "$work/warnings" ] && fail "$page/korinto.1 in $locale: $(cat "$work/warnings")"
    grep -q 'korinto' "$work/page" || fail "$page/korinto.1 renders empty in $locale"
  done
done

lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian reports errors or warnings"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "package: all checks passed"
