#!/usr/bin/env bash
# Prepares what the 32-bit guest needs and this machine does not install: a Debian kernel
# with its 9p and overlay modules in a busybox initramfs, and Debian's 32-bit Wine unpacked
# into a tree that only the guest lays over the root. Nothing is installed on this machine.
# Made once per machine and kept in the user's caches (scripts/cache.sh), keyed by everything that
# makes it: this script, the guest's init, the versions of the packages it fetches, and the
# files it takes from this machine. build/vm/guest links to it. Quick when it is there: Debian's
# package lists are brought up to date, the key worked out and the entry checked.
#   vm/prepare.sh
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
here=$PWD/vm
. scripts/cache.sh

# The 32-bit Wine; the rest of the guest's userland is this machine's own.
guest_packages=(wine32:i386)

# The files taken from this machine: busybox runs the initramfs, and zlib is Wine's (below).
busybox=/bin/busybox zlib=/usr/i686-w64-mingw32/lib/zlib1.dll
# A private apt state that also knows the i386 packages: this machine's own package lists and
# configuration stay untouched. Its lists, and the index apt makes of them, are kept with the
# guest's entries, for every run; runs at once take turns at them.
lists=$kalvor_cache/apt-lists
mkdir -p "$lists/partial" "$kalvor_cache/apt-index"
apt_options=(-o "Dir::State::Lists=$lists" -o "Dir::Cache=$kalvor_cache/apt-index" -o "Dir::Cache::pkgcache=pkgcache.bin"
  -o "Dir::Cache::srcpkgcache=" -o "APT::Architectures::=amd64" -o "APT::Architectures::=i386"
  -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")
in_turn() { flock "$lists.lock" "$@"; }

fetch_kernel() {
  echo "vm: fetching the kernel"
  local modules
  (cd "$vm/apt" && in_turn apt-get -qq "${apt_options[@]}" download "$kernel=$kernel_version")
  rm -rf "$vm/kernel"
  dpkg-deb -x "$vm/apt/${kernel}_${kernel_version//:/%3a}_amd64.deb" "$vm/kernel"
  cp "$vm"/kernel/boot/vmlinuz-* "$vm/vmlinuz"

  # The modules for 9p and overlay, with what they need, in load order.
  modules=$(echo "$vm"/kernel/lib/modules/*)
  mkdir -p "$vm/modules"
  declare -A loaded=()
  local order=()
  add_module() {
    local name=$1 file dependency
    [ -n "${loaded[$name]:-}" ] && return
    loaded[$name]=1
    file=$(find "$modules/kernel" -name "$name.ko" | head -n 1)
    [ -n "$file" ] || { echo "vm: kernel module $name not found" >&2; exit 1; }
    # A module's .modinfo section names the modules it needs.
    for dependency in $(tr '\0' '\n' <"$file" | sed -n 's/^depends=//p' | tr ',' ' '); do
      add_module "$dependency"
    done
    cp "$file" "$vm/modules/"
    order+=("$name.ko")
  }
  for module in virtio_pci 9pnet_virtio 9p overlay; do
    add_module "$module"
  done
  printf '%s\n' "${order[@]}" >"$vm/modules/order"
  rm -rf "$vm/kernel"
}

fetch_wine32() {
  echo "vm: fetching 32-bit Wine and its i386 libraries"
  local package name version top
  (cd "$vm/apt" && in_turn apt-get -qq "${apt_options[@]}" download "${packages[@]}")
  echo "vm: unpacking ${#packages[@]} packages"
  mkdir -p "$vm/i386"
  for package in "${packages[@]}"; do
    name=${package%%:*} version=${package#*=}
    dpkg-deb -x "$vm/apt/${name}_${version//:/%3a}_i386.deb" "$vm/i386"
  done
  # This machine's /bin, /lib and the like are links into /usr: a real folder of the
  # same name in the tree would hide them, so its contents move to /usr as well.
  for top in bin sbin lib lib32 lib64 libx32; do
    if [ -d "$vm/i386/$top" ] && [ ! -L "$vm/i386/$top" ]; then
      mkdir -p "$vm/i386/usr/$top"
      cp -a "$vm/i386/$top/." "$vm/i386/usr/$top/"
      rm -rf "${vm:?}/i386/$top"
    fi
  done
  # As libwine's install script does: zlib, built for Windows by Debian, marked as a Wine builtin DLL.
  {
    head -c 64 "$zlib"
    printf 'Wine builtin DLL'
    head -c 16 /dev/zero
    tail -c +97 "$zlib"
  } >"$vm/i386/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"
}

make_initramfs() {
  echo "vm: making the initramfs"
  local initramfs=$vm/initramfs
  rm -rf "$initramfs"
  mkdir -p "$initramfs"/{bin,dev,proc,sys}
  cp "$busybox" "$initramfs/bin/busybox"
  cp "$here/init" "$initramfs/init"
  cp -r "$vm/modules" "$initramfs/modules"
  (cd "$initramfs" && find . | LC_ALL=C sort | cpio --quiet -o -H newc | gzip -1 >"$vm/initramfs.cpio.gz")
  rm -rf "$initramfs"
}

# Debian's package lists, brought up to date. Without the network, the lists as they are still
# give the key, and a kept entry serves.
echo "vm: reading Debian's package lists (amd64 and i386)"
if ! in_turn apt-get -qq "${apt_options[@]}" update; then
  echo "vm: Debian's package lists could not be brought up to date: going on with those of an earlier run" >&2
fi
# The kernel behind linux-image-amd64, and what apt would newly install for 32-bit Wine beside this
# machine's packages: the i386 libraries. (Upgrades it would also make to this machine's own
# packages are left out.) Worked out again only when the lists, this machine's packages or this
# script change: apt takes seconds to.
resolve() {
  local kernel kernel_version
  kernel=$(apt-cache "${apt_options[@]}" depends linux-image-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')
  [ -n "$kernel" ] || { echo "vm: no kernel package found behind linux-image-amd64" >&2; return 1; }
  kernel_version=$(apt-cache "${apt_options[@]}" show --no-all-versions "$kernel" | awk '$1 == "Version:" {print $2; exit}')
  echo "$kernel=$kernel_version"
  apt-get -s "${apt_options[@]}" install --no-install-recommends "${guest_packages[@]}" |
    awk '$1 == "Inst" && $3 ~ /^\(/ && $2 ~ /:i386$/ {sub(/^\(/, "", $3); print $2 "=" $3}'
}
state=$(cat "$lists"/*InRelease /var/lib/dpkg/status "$here/prepare.sh" 2>/dev/null | sha256sum | cut -d' ' -f1)
resolved=$kalvor_cache/apt-index/resolved-$state
if [ ! -s "$resolved" ]; then
  in_turn bash -c "set -eo pipefail; $(declare -p apt_options guest_packages); $(declare -f resolve); resolve" \
    >"$resolved.$$" || { rm -f "$resolved.$$"; exit 1; }
  mv "$resolved.$$" "$resolved"
  # (Not another run's, still being written under its process's number.)
  find "$kalvor_cache/apt-index" -name 'resolved-*' ! -name '*.*' ! -path "$resolved" -delete
fi
{
  IFS='=' read -r kernel kernel_version
  mapfile -t packages
} <"$resolved"
[ ${#packages[@]} -gt 0 ] || { echo "vm: apt found nothing to fetch for ${guest_packages[*]}" >&2; exit 1; }

key=$({
  cat "$here/prepare.sh" "$here/init" "$busybox" "$zlib"
  echo "$kernel=$kernel_version"
  printf '%s\n' "${packages[@]}"
} | sha256sum | cut -d' ' -f1)
if ! entry=$(cache_take guest "$key"); then
  vm=$(cache_start guest "$key")
  mkdir -p "$vm/apt"
  fetch_kernel
  fetch_wine32
  make_initramfs
  # Unpacked, the packages have served.
  rm -rf "$vm/apt" "$vm/modules"
  entry=$(cache_keep guest "$key" "$vm")
  echo "vm: ready ($(du -sh "$entry" | cut -f1) in $entry)"
fi
mkdir -p build/vm
ln -sfn "$entry" build/vm/guest
