#!/usr/bin/env bash
# Installs the Debian packages Korinto needs to build, run and test, when any is missing.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-qpa-plugins libcurl4-openssl-dev
  fonts-ipafont-gothic
)
test_packages=(
  libgtest-dev libbenchmark-dev
  python3 python3-aiosmtpd curl
  xvfb xdotool xclip wmctrl openbox x11-utils imagemagick desktop-file-utils
  libxdamage-dev libxtst-dev
  clang libclang-rt-14-dev
)

packages=("${run_packages[@]}")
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
