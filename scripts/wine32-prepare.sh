#!/usr/bin/env bash
# Prepares the 32-bit Wine that the 32-bit build's programs run under, which this machine does not
# install: Debian's i386 packages of Wine, unpacked into a tree that scripts/wine32-run.sh lays over
# /usr in a private view. Where this machine's kernel refuses 32-bit programs (tried with the tree's
# own 32-bit loader), also qemu's user-mode emulator, which runs them as processes of this machine:
# Debian 13's, whose version runs Wine (Debian 12's never gets it started), a static program.
# Nothing is installed on this machine. The 32-bit Wine is of the version of this machine's 64-bit
# one (wine64), whose server serves its programs; where Debian's lists no longer hold that version,
# this stops and says what to upgrade.
# Each is made once per machine and kept in the user's caches (scripts/cache.sh), keyed by
# everything that makes it (the functions below say what): this script, the versions of the
# packages it fetches, and for the tree this machine's zlib1.dll. Quick when they are there:
# Debian's package lists are brought up to date, the keys worked out and the entries checked. It
# writes build/wine32/: `tree` and `emulator`, links to the entries, the emulator's only where it
# is needed; `way`, native or emulated; `runtime`, what a 32-bit Wine prefix is made with, which
# its key names.
#   scripts/wine32-prepare.sh
#   scripts/wine32-prepare.sh --key tree|emulator PACKAGE=VERSION...   only prints the key of the
#                                 tree, or the emulator, made of these packages
#   scripts/wine32-prepare.sh --key packages PACKAGE...   the key of the list of the tree's
#                                 packages, for this state of Debian's lists and this machine's
#   scripts/wine32-prepare.sh --key runtime TREE_KEY EMULATOR_KEY   the runtime of those entries
# KALVOR_WINE32_WAY=emulated takes the emulator even where the kernel runs 32-bit programs
# (scripts/wine32-way.sh).
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
. scripts/cache.sh
self=scripts/wine32-prepare.sh out=build/wine32
# The 32-bit Wine; its i386 libraries come with it. The rest is this machine's own.
wine32_package=wine32:i386
# The emulator: the package, and the Debian release whose version of it runs Wine.
emulator_package=qemu-user emulator_release=trixie
# Wine's zlib, built for Windows by Debian, which its package installs by a script (below).
zlib=/usr/i686-w64-mingw32/lib/zlib1.dll

# The keys of the entries, of what makes them.
tree_key() { # tree_key PACKAGE=VERSION...
  {
    cat "$self" "$zlib"
    printf '%s\n' "$@"
  } | sha256sum | cut -d' ' -f1
}
emulator_key() { # emulator_key PACKAGE=VERSION
  {
    cat "$self"
    echo "$1"
  } | sha256sum | cut -d' ' -f1
}
# Which packages the tree is made of is worked out again only when Debian's lists, this machine's
# packages, the packages asked for or this script change: apt takes seconds to.
packages_key() { # packages_key PACKAGE... (apt_state first)
  {
    cat "$apt_lists"/*InRelease 2>/dev/null || true # (none before the lists are first read)
    cat /var/lib/dpkg/status "$self"
    printf '%s\n' "$@"
  } | sha256sum | cut -d' ' -f1
}
# What a 32-bit Wine prefix is made with, which its key names (scripts/wine-session.sh).
runtime() { # runtime TREE_KEY EMULATOR_KEY
  echo "wine32 $1, emulator $2"
}

# What it writes to build/wine32, each file whole: another lane of this checkout may be reading it.
put() { # put NAME TEXT
  echo "$2" >"$out/$1.$$"
  mv -T "$out/$1.$$" "$out/$1"
}
link() { # link NAME TARGET
  ln -sfn "$2" "$out/$1.$$"
  mv -T "$out/$1.$$" "$out/$1"
}

# A private apt state for each: this machine's own package lists and configuration stay untouched.
# Its lists, and the index apt makes of them, are kept in the caches, for every run; runs at once
# take turns at them.
apt_state() { # apt_state NAME: sets apt_lists, apt_index and apt_options, those of the state NAME
  apt_lists=$kalvor_cache/$1-lists apt_index=$kalvor_cache/$1-index
  mkdir -p "$apt_lists/partial" "$apt_index"
  apt_options=(-o "Dir::State::Lists=$apt_lists" -o "Dir::Cache=$apt_index" -o "Dir::Cache::pkgcache=pkgcache.bin"
    -o "Dir::Cache::srcpkgcache=" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
}
in_turn() { flock "$apt_lists.lock" "$@"; }

if [ "${1:-}" = --key ]; then
  case "${2:-}" in
    tree | emulator) "${2}_key" "${@:3}" ;;
    packages) apt_state apt && packages_key "${@:3}" ;;
    runtime) runtime "${@:3}" ;;
    *) echo "usage: $0 [--key tree|emulator PACKAGE=VERSION... | --key packages PACKAGE... | --key runtime TREE_KEY EMULATOR_KEY]" >&2
      exit 2 ;;
  esac
  exit 0
fi

# One preparation at a time on this machine: another run's, of any checkout, is awaited, and what it
# kept is then taken.
mkdir -p "$kalvor_cache"
exec 8>"$kalvor_cache/wine32-prepare.lock"
flock 8

update_lists() { # update_lists WHAT
  echo "wine32: reading Debian's package lists ($1)"
  if ! in_turn apt-get -qq "${apt_options[@]}" update; then
    echo "wine32: Debian's package lists ($1) could not be brought up to date: going on with those of an earlier run" >&2
  fi
}

# --- The tree: Debian's 32-bit Wine, from this machine's package sources, with the i386 packages. Of
# the version of this machine's 64-bit Wine, whose server serves the 32-bit programs too: Wine's
# programs and its server must be of one version.
wine_version=$(dpkg-query -W -f='${Version}' wine64 2>/dev/null) && [ -n "$wine_version" ] ||
  { echo "wine32: this machine has no 64-bit Wine (wine64), whose version the 32-bit one must be: run scripts/install-deps.sh" >&2; exit 1; }
wine32_packages=("$wine32_package=$wine_version")
apt_state apt
apt_options+=(-o "APT::Architectures::=amd64" -o "APT::Architectures::=i386")
update_lists "amd64 and i386"
# What apt would newly install for 32-bit Wine beside this machine's packages: the i386 libraries.
# (Upgrades it would also make to this machine's own packages are left out.)
resolve() {
  apt-get -s "${apt_options[@]}" install --no-install-recommends "${wine32_packages[@]}" |
    awk '$1 == "Inst" && $3 ~ /^\(/ && $2 ~ /:i386$/ {sub(/^\(/, "", $3); print $2 "=" $3}'
}
state=$(packages_key "${wine32_packages[@]}")
# The list is kept in the caches, an entry for each state (wine32-packages), which no run removes
# while another reads it.
if cache_take wine32-packages "$state"; then
  mapfile -t packages <"$cache_entry/packages"
else
  # Debian keeps a version of Wine while it is the current one: after an update, one of an older
  # 64-bit Wine is no longer there.
  if ! in_turn apt-cache "${apt_options[@]}" show "${wine32_packages[@]}" >/dev/null 2>&1; then
    echo "wine32: Debian's lists hold no 32-bit Wine of this machine's 64-bit Wine's version, $wine_version:" \
      "upgrade this machine's Wine to the version Debian has now (apt-get update && apt-get install wine64, as root)," \
      "then run again" >&2
    exit 1
  fi
  resolved=$(in_turn bash -c "set -eo pipefail; $(declare -p apt_options wine32_packages); $(declare -f resolve); resolve") ||
    exit 1
  [ -n "$resolved" ] || { echo "wine32: apt found nothing to fetch for ${wine32_packages[*]}" >&2; exit 1; }
  mapfile -t packages <<<"$resolved"
  if cache_start wine32-packages "$state"; then
    echo "$resolved" >"$cache_new/packages" && cache_keep wine32-packages "$state" || cache_drop
  fi
fi

make_tree() { # make_tree FOLDER
  local folder=$1 package name version top
  echo "wine32: fetching 32-bit Wine and its i386 libraries"
  mkdir -p "$folder/apt"
  (cd "$folder/apt" && in_turn apt-get -qq "${apt_options[@]}" download "${packages[@]}")
  echo "wine32: unpacking ${#packages[@]} packages"
  mkdir -p "$folder/i386"
  for package in "${packages[@]}"; do
    name=${package%%:*} version=${package#*=}
    dpkg-deb -x "$folder/apt/${name}_${version//:/%3a}_i386.deb" "$folder/i386"
  done
  rm -rf "$folder/apt"
  # This machine's /bin, /lib and the like are links into /usr: a real folder of the same name in
  # the tree would hide them, so its contents move to /usr as well.
  for top in bin sbin lib lib32 lib64 libx32; do
    if [ -d "$folder/i386/$top" ] && [ ! -L "$folder/i386/$top" ]; then
      mkdir -p "$folder/i386/usr/$top"
      cp -a "$folder/i386/$top/." "$folder/i386/usr/$top/"
      rm -rf "${folder:?}/i386/$top"
    fi
  done
  # As libwine's install script does: zlib, built for Windows by Debian, marked as a Wine builtin DLL.
  {
    head -c 64 "$zlib"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$zlib"
  } >"$folder/i386/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"
}

tree_key=$(tree_key "${packages[@]}")
if ! cache_take wine32 "$tree_key"; then
  cache_start wine32 "$tree_key" || { echo "wine32: cannot make a folder in $(cache_kind wine32)" >&2; exit 1; }
  make_tree "$cache_new"
  cache_keep wine32 "$tree_key" || { echo "wine32: the 32-bit Wine could not be kept in $(cache_kind wine32)" >&2; exit 1; }
  echo "wine32: the 32-bit Wine kept ($(du -sh "$cache_entry" | cut -f1) in $cache_entry)"
fi
tree=$cache_entry
mkdir -p "$out"
link tree "$tree"

# --- The way: natively where the kernel runs a 32-bit program, the tree's loader; else emulated.
way_said=$(scripts/wine32-way.sh "$tree/i386/usr/lib/i386-linux-gnu/ld-linux.so.2")
way=${way_said%%,*}

# --- The emulator, from the Debian release named above, at the address this machine's own Debian
# packages come from.
emulator_key=none
if [ $way = emulated ]; then
  apt_state emulator-apt
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  archive=$(apt-get indextargets --no-release-info --format '$(REPO_URI)' "Release: $codename" \
    "Target-Of: deb" "Component: main" 2>/dev/null | head -n 1)
  [ -n "$archive" ] || { echo "wine32: no Debian archive for '$codename' in this machine's package sources: the emulator comes from it" >&2; exit 1; }
  sources=$apt_index/sources.list
  echo "deb [arch=amd64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $archive $emulator_release main" >"$sources.$$"
  mv "$sources.$$" "$sources"
  apt_options+=(-o "Dir::Etc::SourceList=$sources" -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::status=/dev/null" -o "APT::Architectures::=amd64")
  update_lists "Debian's $emulator_release, for $emulator_package"
  emulator_version=$(apt-cache "${apt_options[@]}" show --no-all-versions "$emulator_package" 2>/dev/null |
    awk '$1 == "Version:" {print $2; exit}')
  [ -n "$emulator_version" ] || { echo "wine32: $emulator_package not found in Debian's $emulator_release" >&2; exit 1; }
  emulator_key=$(emulator_key "$emulator_package=$emulator_version")
  if ! cache_take emulator "$emulator_key"; then
    echo "wine32: fetching $emulator_package $emulator_version from Debian's $emulator_release"
    cache_start emulator "$emulator_key" || { echo "wine32: cannot make a folder in $(cache_kind emulator)" >&2; exit 1; }
    folder=$cache_new
    (cd "$folder" && in_turn apt-get -qq "${apt_options[@]}" download "$emulator_package=$emulator_version")
    # The 32-bit x86 emulator, and the line that registers it for i386 programs, as Debian's package
    # registers it: flag P gives a program its own name, which the emulator reads from its own: the
    # link i386-binfmt-P.
    dpkg-deb --fsys-tarfile "$folder/${emulator_package}_${emulator_version//:/%3a}_amd64.deb" |
      tar -x -C "$folder" ./usr/bin/qemu-i386 ./usr/libexec/qemu-binfmt/i386-binfmt-P ./usr/share/qemu/binfmt.d/qemu-i386.conf
    rm -f "$folder"/*.deb
    cache_keep emulator "$emulator_key" || { echo "wine32: the emulator could not be kept in $(cache_kind emulator)" >&2; exit 1; }
    echo "wine32: the emulator kept in $cache_entry"
  fi
  link emulator "$cache_entry"
else
  rm -f "$out/emulator"
fi
put way "$way"
put runtime "$(runtime "$tree_key" "$emulator_key")"
echo "wine32: $way_said"
