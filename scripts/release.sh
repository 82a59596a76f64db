#!/usr/bin/env bash
# Builds the release into build/release:
#   Kalvor-<version>-win32.zip  the 32-bit Kalvor.exe and a readme.txt in Japanese
#   Kalvor.exe                  the same executable, as in the archive
#   SHA256SUMS                  for both, as `sha256sum -c SHA256SUMS` reads them
# The same sources give the same bytes. Kalvor.exe is signed when KALVOR_SIGNING_PKCS12
# names a PKCS#12 file (see scripts/sign.sh); otherwise the release is unsigned.
# The files go into the archive only when they pass the checks that the test command gives them
# (the executable's, as signed, and the readme's): otherwise the release stops, with the check's
# messages and a non-zero exit status, and build/release holds nothing.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
out=build/release
# Nothing of an earlier release stays to be taken for this one's, should this one fail.
rm -rf "$out"
scripts/install-deps.sh
scripts/build-kalvor.sh win32
build=build/win32
archive=$(cat "$build/release-archive-name")

stage=$out/stage
mkdir -p "$stage"
if [ -n "${KALVOR_SIGNING_PKCS12:-}" ]; then
  scripts/sign.sh "$build/Kalvor.exe" "$stage/Kalvor.exe"
  echo "signed: Kalvor.exe, with $(basename "$KALVOR_SIGNING_PKCS12")${KALVOR_TIMESTAMP_URL:+, time-stamped}"
else
  cp "$build/Kalvor.exe" "$stage/Kalvor.exe"
  echo "unsigned: Kalvor.exe (set KALVOR_SIGNING_PKCS12 and KALVOR_SIGNING_PASSWORD to sign it)"
fi
cp "$build/readme.txt" "$stage/readme.txt"
# The settings that keep their placeholder (res/CMakeLists.txt): such a release is for trying.
placeholders=$(paste -sd' ' "$build/release-placeholders-kept")
if [ -n "$placeholders" ]; then
  echo "release.sh: warning: not for publishing: it keeps the placeholder of $placeholders; give the" \
    "publisher's own, as README.md's 'Settings of the build' shows: cmake --preset win32 -DNAME=VALUE" >&2
fi

# The build writes the checks' arguments (tests/CMakeLists.txt).
checks=$build/release-checks
if [ ! -f "$checks/executable.args" ] || [ ! -f "$checks/readme.args" ]; then
  echo "release.sh: $checks has no arguments for the release's checks: configure $build with BUILD_TESTING on" >&2
  rm -rf "$out"
  exit 1
fi
if ! python3 -B tests/pe/check_pe.py "$stage/Kalvor.exe" "@$checks/executable.args" ||
  ! python3 -B tests/release/check_readme.py "$stage/readme.txt" "@$checks/readme.args"; then
  echo "release.sh: the release's files failed their checks (above): no release made" >&2
  rm -rf "$out"
  exit 1
fi

# Fixed member order, times and permissions: the time is the last commit's (or
# SOURCE_DATE_EPOCH), so that two builds of one commit give the same archive.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1556668800)}
chmod 0644 "$stage/Kalvor.exe" "$stage/readme.txt"
touch -d "@$epoch" "$stage/Kalvor.exe" "$stage/readme.txt"
(cd "$stage" && TZ=UTC zip -q -X -D "../$archive" Kalvor.exe readme.txt)
mv "$stage/Kalvor.exe" "$out/Kalvor.exe"
rm -rf "$stage"
# The checksums last: a release without them was not finished.
(cd "$out" && sha256sum "$archive" Kalvor.exe >SHA256SUMS.partial && mv SHA256SUMS.partial SHA256SUMS)
echo "release: $out/$archive"
cat "$out/SHA256SUMS"
