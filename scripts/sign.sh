#!/usr/bin/env bash
# Signs a Windows executable with Authenticode (SHA-256 digest) using the PKCS#12 file
# that KALVOR_SIGNING_PKCS12 names; its password comes from KALVOR_SIGNING_PASSWORD and
# reaches the signing tool through a pipe, never a file or a command line. With
# KALVOR_TIMESTAMP_URL set, the signature is time-stamped there (RFC 3161).
#   sign.sh IN OUT
set -euo pipefail
in=$1 out=$2
[ -n "${KALVOR_SIGNING_PKCS12:-}" ] || { echo "sign.sh: KALVOR_SIGNING_PKCS12 names no PKCS#12 file" >&2; exit 2; }
[ -f "$KALVOR_SIGNING_PKCS12" ] || { echo "sign.sh: no such file: $KALVOR_SIGNING_PKCS12" >&2; exit 2; }
[ -n "${KALVOR_SIGNING_PASSWORD+set}" ] || {
  echo "sign.sh: KALVOR_SIGNING_PASSWORD is not set (set it, empty for a file without a password)" >&2
  exit 2
}
options=(-pkcs12 "$KALVOR_SIGNING_PKCS12" -readpass /dev/stdin -h sha256)
if [ -n "${KALVOR_TIMESTAMP_URL:-}" ]; then
  options+=(-ts "$KALVOR_TIMESTAMP_URL")
fi
rm -f "$out"
if ! printf '%s' "$KALVOR_SIGNING_PASSWORD" | osslsigncode sign "${options[@]}" -in "$in" -out "$out" >/dev/null; then
  echo "sign.sh: signing $in failed (is the password right, and the file a PKCS#12 with a code-signing key?)" >&2
  exit 1
fi
