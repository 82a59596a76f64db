#!/usr/bin/env bash
# Builds the release into build/release:
#   Kalvor-<version>-win32.zip  the 32-bit Kalvor.exe and a readme.txt in Japanese
#   Kalvor.exe                  the same executable, as in the archive
#   SHA256SUMS                  for both, as `sha256sum -c SHA256SUMS` reads them
# The same sources give the same bytes. Kalvor.exe is signed when KALVOR_SIGNING_PKCS12
# names a PKCS#12 file (see scripts/sign.sh); otherwise the release is unsigned.
set -euo pipefail
cd "$(dirname "$(realpath "$0")")/.."
scripts/install-deps.sh
scripts/build-kalvor.sh win32
archive=$(cat build/win32/release-archive-name)

out=build/release
rm -rf "$out"
mkdir -p "$out/stage"
if [ -n "${KALVOR_SIGNING_PKCS12:-}" ]; then
  scripts/sign.sh build/win32/Kalvor.exe "$out/stage/Kalvor.exe"
  echo "signed: Kalvor.exe, with $(basename "$KALVOR_SIGNING_PKCS12")${KALVOR_TIMESTAMP_URL:+, time-stamped}"
else
  cp build/win32/Kalvor.exe "$out/stage/Kalvor.exe"
  echo "unsigned: Kalvor.exe (set KALVOR_SIGNING_PKCS12 and KALVOR_SIGNING_PASSWORD to sign it)"
fi
cp build/win32/readme.txt "$out/stage/readme.txt"

# Fixed member order, times and permissions: the time is the last commit's (or
# SOURCE_DATE_EPOCH), so that two builds of one commit give the same archive.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 1556668800)}
chmod 0644 "$out/stage/Kalvor.exe" "$out/stage/readme.txt"
touch -d "@$epoch" "$out/stage/Kalvor.exe" "$out/stage/readme.txt"
(cd "$out/stage" && TZ=UTC zip -q -X -D "../$archive" Kalvor.exe readme.txt)
mv "$out/stage/Kalvor.exe" "$out/Kalvor.exe"
rm -rf "$out/stage"
(cd "$out" && sha256sum "$archive" Kalvor.exe >SHA256SUMS)
echo "release: $out/$archive"
cat "$out/SHA256SUMS"
