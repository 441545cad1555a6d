#!/usr/bin/env bash
# Installs the Debian packages Korinto needs to build, run and test, when any is missing.
# Usage: scripts/install-deps.sh [run|package|test]
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libxcb1-dev libfontconfig-dev libcurl4-openssl-dev librsvg2-bin qtkeychain-qt6-dev
  fonts-ipafont-gothic
  qt6-translations-l10n xdg-utils file
)
package_packages=(dpkg-dev file)
test_packages=(
  libgtest-dev libbenchmark-dev
  python3 python3-aiosmtpd python3-gi gir1.2-glib-2.0 curl
  gnome-keyring
  xvfb xdotool xclip wmctrl openbox x11-utils imagemagick desktop-file-utils
  dbus-daemon at-spi2-core gir1.2-atspi-2.0
  dbus ibus ibus-mozc
  orca speech-dispatcher
  libxdamage-dev libxtst-dev
  clang libclang-rt-14-dev clang-format
  appstream lintian man-db groff-base
)

packages=("${run_packages[@]}")
if [ "${1:-run}" != run ]; then packages+=("${package_packages[@]}"); fi
if [ "${1:-run}" = test ]; then packages+=("${test_packages[@]}"); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
