#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the run need
# and the machine lacks. Quiet, idempotent, and quick when all is present.
set -euo pipefail
packages=(
  cmake ninja-build g++ googletest                 # native build and unit tests
  g++-mingw-w64-i686 g++-mingw-w64-x86-64          # Windows cross compilers and resource compilers
  wine64 fonts-wine xvfb xauth fonts-ipafont-gothic  # running Windows programs headless, in Japanese
  python3 imagemagick x11-utils                    # executable checks, screenshots, window lookups
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
# wine32 is deliberately absent: with it, Wine's launcher would pick a 32-bit loader that cannot run here.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
