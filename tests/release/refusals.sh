#!/usr/bin/env bash
# scripts/release.sh, run as a publisher runs it, refuses a release whose files fail their checks.
# In a copy of this checkout (build/release-refusals), after a good release, each case is made
# alone, as a publisher would make it (a setting given to the release's build, the version raised,
# Kalvor.exe changed by a tool after its build), and undone afterwards: release.sh must fail, say
# the check's words, and leave nothing in build/release, neither an archive nor SHA256SUMS. A
# release that keeps the placeholders of the publisher's settings is made, with a warning that
# names each one kept.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/../.."
copy=build/release-refusals
rm -rf "$copy"
tests/release/copy-tree.sh "$copy"
log=$PWD/$copy.log

release() { (cd "$copy" && bash scripts/release.sh) >"$log" 2>&1; }
configure() { (cd "$copy" && cmake --preset win32 "$@") >>"$log" 2>&1; }

echo "release refusals: a good release first, in $copy"
release || { cat "$log"; echo "FAIL the release did not build in $copy" >&2; exit 1; }
status=0
warned_of() { # warned_of WHAT SETTINGS: the release's warning names these settings' placeholders, and only these
  if tr -s '[:space:]' ' ' <"$log" | grep -qF -- "not for publishing: it keeps the placeholder of $2; give"; then
    echo "warned as it should be: $1"
  else
    echo "FAIL $1: no warning naming the placeholders of $2; the release's output:"
    cat "$log"
    status=1
  fi
}
warned_of "the settings' defaults" "KALVOR_PUBLISHER_URL KALVOR_PUBLISHER_DOMAIN KALVOR_TERMS KALVOR_DISCLAIMER KALVOR_CONTACT"

version=$(sed -n 's/^project(Kalvor VERSION \([0-9.]*\).*/\1/p' "$copy/CMakeLists.txt")
raised=${version%.*}.$((${version##*.} + 1))
address=https://kalvor-app.test/download/software/japanese-calendar/kalvor/terms-of-use.html # 84 characters

# Each case: what it is, then how it is made and undone.
make_long_address() { configure "-DKALVOR_TERMS=利用条件は次のページをご覧ください：$address" || true; }
undo_long_address() { configure -UKALVOR_TERMS; }
make_copyright_sign() { configure "-DKALVOR_CONTACT=© 和暦ソフト工房：ご意見はフォームからお寄せください。"; }
undo_copyright_sign() { configure -UKALVOR_CONTACT; }
# A Kalvor.exe changed after its build, its ASLR flag cleared (DllCharacteristics, 70 bytes into the
# optional header): the build, up to date, takes it as it is.
make_aslr_cleared() {
  python3 - "$copy/build/win32/Kalvor.exe" <<'EOF'
import struct, sys
with open(sys.argv[1], "r+b") as exe:
    data = exe.read()
    at = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 70
    exe.seek(at)
    exe.write(struct.pack("<H", struct.unpack_from("<H", data, at)[0] & ~0x40))
EOF
}
undo_aslr_cleared() { rm "$copy/build/win32/Kalvor.exe"; }
make_version_raised() { sed -i "s/^project(Kalvor VERSION $version /project(Kalvor VERSION $raised /" "$copy/CMakeLists.txt"; }
undo_version_raised() { cp CMakeLists.txt "$copy/CMakeLists.txt"; }

refused() { # refused CASE WHAT WORDS
  local case=$1 what=$2 words=$3
  "make_$case"
  if release; then
    echo "FAIL $what: the release was made"
    status=1
  # (CMake wraps its messages' lines.)
  elif ! tr -s '[:space:]' ' ' <"$log" | grep -qF -- "$words"; then
    echo "FAIL $what: the release failed without saying '$words'; its output:"
    cat "$log"
    status=1
  elif [ -n "$(ls -A "$copy/build/release" 2>/dev/null)" ]; then
    echo "FAIL $what: refused, but build/release holds: $(ls "$copy/build/release")"
    status=1
  else
    echo "refused as it should be: $what"
  fi
  "undo_$case"
}
refused long_address "terms with an address of 84 characters" \
  "KALVOR_TERMS holds '$address', which cannot be broken over two lines of the readme: 84 columns"
refused copyright_sign "a contact with a character that Shift_JIS cannot hold" \
  "has ©, which Shift_JIS cannot hold"
refused aslr_cleared "a Kalvor.exe whose ASLR flag was cleared after its build" \
  "FAIL ASLR (dynamic base): False, expected True"
refused version_raised "the version raised to $raised without an entry in the history" \
  "the history has no entry for $raised, the version built"
# A publisher's release that gives every setting but the contact: made, with a warning of that one.
configure -DKALVOR_PUBLISHER_URL=https://kalvor-app.test/ -DKALVOR_PUBLISHER_DOMAIN=kalvor-app.test \
  "-DKALVOR_TERMS=転載・再配布は自由です。" "-DKALVOR_DISCLAIMER=作者は責任を負いません。"
if release; then
  warned_of "a publisher's settings but the contact" "KALVOR_CONTACT"
else
  echo "FAIL a publisher's settings but the contact: the release was not made; its output:"
  cat "$log"
  status=1
fi
[ $status -ne 0 ] || rm -rf "$copy" "$log"
exit $status
