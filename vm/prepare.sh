#!/usr/bin/env bash
# Prepares, under build/vm, what the 32-bit guest needs and this machine does not
# install: a Debian kernel with its 9p and overlay modules in a busybox initramfs,
# and Debian's 32-bit Wine unpacked into a tree that only the guest lays over the
# root. Nothing is installed on this machine. Quick when everything is present.
#   vm/prepare.sh
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
vm=$PWD/build/vm
here=$PWD/vm

# The 32-bit Wine; the rest of the guest's userland is this machine's own.
guest_packages=(wine32:i386)

# A private apt state that also knows the i386 packages: this machine's own
# package lists and configuration stay untouched.
apt_options=(-o "Dir::State::Lists=$vm/apt/lists" -o "Dir::Cache=$vm/apt" -o "Dir::Cache::archives=$vm/apt/archives"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache=" -o "APT::Architectures::=amd64"
  -o "APT::Architectures::=i386" -o "Debug::NoLocking=1" -o "APT::Sandbox::User=root")

fetch_kernel() {
  echo "vm: fetching the kernel"
  local package modules
  package=$(apt-cache "${apt_options[@]}" depends linux-image-amd64 | awk '/Depends: linux-image-/ {print $2; exit}')
  [ -n "$package" ] || { echo "vm: no kernel package found behind linux-image-amd64" >&2; exit 1; }
  (cd "$vm/apt/archives" && apt-get -qq "${apt_options[@]}" download "$package")
  rm -rf "$vm/kernel"
  dpkg-deb -x "$vm/apt/archives/${package}"_*_amd64.deb "$vm/kernel"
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
  # What apt would newly install for 32-bit Wine beside this machine's packages: the i386
  # libraries. (Upgrades it would also make to this machine's own packages are left out.)
  echo "vm: fetching 32-bit Wine and its i386 libraries"
  local packages package name version top zlib
  mapfile -t packages < <(apt-get -s "${apt_options[@]}" install --no-install-recommends "${guest_packages[@]}" |
    awk '$1 == "Inst" && $3 ~ /^\(/ && $2 ~ /:i386$/ {sub(/^\(/, "", $3); print $2 "=" $3}')
  [ ${#packages[@]} -gt 0 ] || { echo "vm: apt found nothing to fetch for ${guest_packages[*]}" >&2; exit 1; }
  (cd "$vm/apt/archives" && apt-get -qq "${apt_options[@]}" download "${packages[@]}")
  echo "vm: unpacking ${#packages[@]} packages"
  mkdir -p "$vm/i386"
  for package in "${packages[@]}"; do
    name=${package%%:*} version=${package#*=}
    dpkg-deb -x "$vm/apt/archives/${name}_${version//:/%3a}_i386.deb" "$vm/i386"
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
  zlib=/usr/i686-w64-mingw32/lib/zlib1.dll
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
  cp /bin/busybox "$initramfs/bin/busybox"
  cp "$here/init" "$initramfs/init"
  cp -r "$vm/modules" "$initramfs/modules"
  (cd "$initramfs" && find . | LC_ALL=C sort | cpio --quiet -o -H newc | gzip -1 >"$vm/initramfs.cpio.gz")
  rm -rf "$initramfs"
}

# What was fetched depends on this script; the initramfs on the init script as well.
current() { [ -f "$1" ] && [ "$(cat "$1")" = "$2" ]; }
packages_stamp=$vm/packages.ready initramfs_stamp=$vm/initramfs.ready
packages_want=$(sha1sum <"$here/prepare.sh" | cut -d' ' -f1)
initramfs_want=$(cat "$here/prepare.sh" "$here/init" | sha1sum | cut -d' ' -f1)
if ! current "$packages_stamp" "$packages_want"; then
  rm -rf "$vm/modules" "$vm/i386" "$vm/vmlinuz" "$packages_stamp"
  mkdir -p "$vm/apt/lists/partial" "$vm/apt/archives/partial"
  echo "vm: reading Debian's package lists (amd64 and i386)"
  apt-get -qq "${apt_options[@]}" update
  fetch_kernel
  fetch_wine32
  # Unpacked, the packages have served.
  rm -rf "$vm/apt/archives"
  echo "$packages_want" >"$packages_stamp"
fi
if ! current "$initramfs_stamp" "$initramfs_want"; then
  make_initramfs
  echo "$initramfs_want" >"$initramfs_stamp"
  echo "vm: ready ($(du -sh "$vm" | cut -f1) in build/vm)"
fi
