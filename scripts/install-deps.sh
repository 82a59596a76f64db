#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the run need
# and the machine lacks, and the packages named too; then BudouX, the segmenter that breaks the
# readme's lines between Japanese phrases, from the npm registry into build/deps/budoux. Idempotent,
# and quick when all is present.
#   install-deps.sh [PACKAGE]...
set -euo pipefail
packages=("$@"
  cmake ninja-build g++ googletest                   # native build and unit tests
  ccache                                             # the compiler cache that every clone shares
  g++-mingw-w64-i686 g++-mingw-w64-x86-64            # Windows cross compilers and resource compilers
  wine64 fonts-wine xvfb xauth fonts-ipafont-gothic  # running Windows programs headless, in Japanese
  python3 imagemagick x11-utils                      # executable checks, screenshots, window lookups
  locales                                            # a Japanese Windows for the tests: its locale's sources
  osslsigncode zip openssl git                       # the release: signing, the archive, its time, test certificates
  faketime                                           # clocks set ahead: the release built a year on, New Year in Tokyo
  nodejs                                             # BudouX, which the readme's wrapping runs
)
# A Node.js from elsewhere may bring its own npm, which Debian's package would clash with.
command -v npm >/dev/null || packages+=(npm)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done

install_packages() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing from Debian's packages: ${missing[*]} (with what they need; a first install takes a few minutes)"
  $sudo apt-get update -qq
  # wine32 is deliberately absent: with it, Wine's launcher would pick a 32-bit loader that
  # cannot run here. The 32-bit build runs in a view of its own, which brings it
  # (scripts/wine32-prepare.sh).
  # A line every 25 packages, so that a long install shows it is moving.
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}" |
    awk '/^Get:/ { if (++fetched % 25 == 0) { printf "  %d packages downloaded\n", fetched; fflush() } }
         /^Setting up / { if (++set % 25 == 0) { printf "  %d packages set up\n", set; fflush() } }
         END { printf "  done: %d packages downloaded, %d set up\n", fetched, set }'
}
[ ${#missing[@]} -eq 0 ] || install_packages

# BudouX, pinned: its version and the npm registry's integrity of that version's package, which the
# download must match. Unpacked into the checkout's build/deps/budoux, where the build looks for it;
# fetched again only when the pin changes.
budoux_version=0.9.2
budoux_integrity=sha512-WsKrvvTDKmqlIZLVv7sLfN9WmgFRriiwyngsKAQWhFarwQX+QLxkEC3S40flZmQJlUwxsQuSx8sHv951DIhXmQ==
cd "$(dirname "$(realpath "$0")")/.."
deps=build/deps
pin="budoux $budoux_version $budoux_integrity"
if [ "$(cat "$deps/budoux/.pinned" 2>/dev/null)" != "$pin" ]; then
  echo "Installing BudouX $budoux_version from the npm registry into $deps/budoux"
  rm -rf "$deps/budoux" "$deps/download"
  mkdir -p "$deps/download"
  # npm's cache and logs stay in the download folder, which goes afterwards.
  npm_config_cache=$PWD/$deps/download/cache npm_config_update_notifier=false \
    npm pack --silent --pack-destination "$deps/download" "budoux@$budoux_version" >/dev/null ||
    { echo "install-deps.sh: npm could not fetch budoux@$budoux_version: is the npm registry reachable?" >&2; exit 1; }
  package=$deps/download/budoux-$budoux_version.tgz
  integrity=sha512-$(openssl dgst -sha512 -binary "$package" | base64 -w0)
  if [ "$integrity" != "$budoux_integrity" ]; then
    echo "install-deps.sh: budoux@$budoux_version from the registry is not the package pinned here" \
      "(integrity $integrity, pinned $budoux_integrity): leaving it out" >&2
    exit 1
  fi
  mkdir -p "$deps/budoux"
  tar -xzf "$package" -C "$deps/budoux" --strip-components=1 --no-same-owner
  rm -rf "$deps/download"
  echo "$pin" >"$deps/budoux/.pinned"
fi
