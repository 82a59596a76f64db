#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the run need
# and the machine lacks, and the packages named too. Idempotent, and quick when all is present.
#   install-deps.sh [PACKAGE]...
set -euo pipefail
packages=("$@"
  cmake ninja-build g++ googletest                   # native build and unit tests
  g++-mingw-w64-i686 g++-mingw-w64-x86-64            # Windows cross compilers and resource compilers
  wine64 fonts-wine xvfb xauth fonts-ipafont-gothic  # running Windows programs headless, in Japanese
  python3 imagemagick x11-utils                      # executable checks, screenshots, window lookups
  locales                                            # a Japanese Windows for the tests: its locale's sources
  qemu-system-x86 busybox-static cpio                # the guest that runs the 32-bit build (vm/)
  osslsigncode zip openssl git                       # the release: signing, the archive, its time, test certificates
  faketime                                           # clocks set ahead: the release built a year on, New Year in Tokyo
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
echo "Installing from Debian's packages: ${missing[*]} (with what they need; a first install takes a few minutes)"
$sudo apt-get update -qq
# wine32 is deliberately absent: with it, Wine's launcher would pick a 32-bit loader that
# cannot run here. The 32-bit build runs in the guest, which brings its own (vm/prepare.sh).
# A line every 25 packages, so that a long install shows it is moving.
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" |
  awk '/^Get:/ { if (++fetched % 25 == 0) { printf "  %d packages downloaded\n", fetched; fflush() } }
       /^Setting up / { if (++set % 25 == 0) { printf "  %d packages set up\n", set; fflush() } }
       END { printf "  done: %d packages downloaded, %d set up\n", fetched, set }'
