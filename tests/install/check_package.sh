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
recommends="$(dpkg-deb -f "$deb" Recommends)"
grep -Eq "(^|, )fonts-noto-color-emoji( |,|$)" <<<"$recommends" ||
  fail "Recommends lacks fonts-noto-color-emoji: $recommends"
# There is no homepage yet: no field may point to a placeholder.
homepage="$(dpkg-deb -f "$deb" Homepage)"
[ -z "$homepage" ] || fail "the package names a homepage: $homepage"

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
grep -qx 'Keywords=mail;mobile;phone;SMS;characters;bytes;' "$desktop" ||
  fail "the desktop entry lacks its English keywords"
grep -qx 'Keywords\[ja\]=メール;携帯;文字数;バイト;' "$desktop" ||
  fail "the desktop entry lacks its Japanese keywords"
grep -Eq '^(URL|X-.*URL)=' "$desktop" && fail "the desktop entry names a URL"
metainfo="$root/usr/share/metainfo/korinto.metainfo.xml"
# With the network checks: every URL it names must answer, so it names none yet.
appstreamcli validate "$metainfo" || fail "the AppStream entry does not validate"
grep -q '<url' "$metainfo" && fail "the AppStream entry names a URL"
grep -qx '  <project_license>MIT</project_license>' "$metainfo" ||
  fail "the AppStream entry does not give MIT as the program's licence"
grep -qx '  <metadata_license>CC0-1.0</metadata_license>' "$metainfo" ||
  fail "the AppStream entry does not give CC0-1.0 as its own licence"

# The licence: MIT in machine-readable form, its text exactly the repository's LICENSE.
copyright="$root/usr/share/doc/korinto/copyright"
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -A2 -x 'Files: \*' "$copyright" | grep -qx 'License: MIT' ||
  fail "the copyright file does not give MIT for every file"
awk '/^License: MIT$/ { n++; next } n == 2 && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' \
  "$copyright" >"$work/licence-text"
sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | diff -u - "$work/licence-text" ||
  fail "the copyright file's MIT text differs from LICENSE"

for s in $sizes; do
  png="$root/usr/share/icons/hicolor/${s}x${s}/apps/korinto.png"
  dims="$(/usr/bin/python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); assert d[:8]==b"\x89PNG\r\n\x1a\n"; print("%dx%d" % struct.unpack(">II", d[16:24]))' "$png")" ||
    dims="not a PNG"
  [ "$dims" = "${s}x${s}" ] || fail "the ${s}x${s} icon is $dims"
done

# The keyring's entries as the program names them: the store's service and the key's first word.
service="$(sed -n 's/^const QString service = QStringLiteral("\([^"]*\)");$/\1/p' \
  "$src/src/platform/secret_store.cpp")"
key="$(sed -n 's/.*QStringLiteral("\([^" %]*\) %1 %2").*/\1/p' "$src/src/app/mail_login.cpp")"
[ -n "$service" ] && [ -n "$key" ] || fail "the keyring entry's service or key is not found in the source"
# The README says where the data lives and how it goes.
readme="$src/README.md"
grep -q '~/.local/share/korinto' "$readme" || fail "the README does not name the data folder"
grep -q "secret-tool clear server $service" "$readme" || fail "the README does not say how to remove the logins"
grep -q "named \`$service\`" "$readme" || fail "the README does not name the keyring's entries"
grep -q "\`$key SERVER ADDRESS\`" "$readme" || fail "the README does not name the logins' key"

# Both manual pages render without a warning from man or groff; the English one in any locale;
# each says where the data lives and how it goes, naming the keyring's entries.
for page in man/man1 man/ja/man1; do
  for locale in C.UTF-8 C; do
    [ "$page" = man/ja/man1 ] && [ "$locale" = C ] && continue
    LC_ALL="$locale" MANWIDTH=80 man --warnings -l "$root/usr/share/$page/korinto.1.gz" \
      >"$work/page" 2>"$work/warnings" || fail "$page/korinto.1 does not render in $locale"
    [ -s "$work/warnings" ] && fail "$page/korinto.1 in $locale: $(cat "$work/warnings")"
    grep -q 'korinto' "$work/page" || fail "$page/korinto.1 renders empty in $locale"
    # The text as one line, so that a phrase broken across lines is found.
    tr -s ' \n' '  ' <"$work/page" >"$work/text"
    grep -q '~/.local/share/korinto' "$work/text" || fail "$page/korinto.1 does not name the data folder"
    grep -q "secret-tool clear server $service" "$work/text" ||
      fail "$page/korinto.1 does not say how to remove the logins"
    grep -q "named $service\|$service という名前" "$work/text" ||
      fail "$page/korinto.1 does not name the keyring's entries"
    grep -Eq "(^|[^a-z])$key (server|サーバ)" "$work/text" || fail "$page/korinto.1 does not name the logins' key"
  done
done

# Hardening tags are only informational to lintian; every one of them counts here.
lintian --display-info --fail-on error,warning "$deb" >"$work/lintian" 2>/dev/null ||
  fail "lintian reports errors or warnings: $(cat "$work/lintian")"
grep -E '^[EWI]: .*hardening-' "$work/lintian" && fail "lintian finds the program not fully hardened"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "package: all checks passed"
