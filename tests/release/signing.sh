#!/usr/bin/env bash
# Authenticode signing of a built Kalvor.exe, with a certificate authority and a
# code-signing certificate made for this run only (their keys are deleted at the end):
# the signature verifies against that authority, a byte changed after signing breaks
# it, removing it gives back the unsigned bytes exactly, the executable check passes
# on the signed file, and the password is found nowhere in the build folder.
#   signing.sh BUILD_DIR EXE SIGNED_OUT CHECK_PE_COMMAND...
set -euo pipefail
here=$(dirname "$(realpath "$0")")
build=$(realpath "$1") exe=$(realpath "$2") signed=$(realpath -m "$3")
shift 3
work=$(dirname "$signed")/signing-keys
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

password=$(openssl rand -hex 16)
export KALVOR_SIGNING_PASSWORD=$password KALVOR_SIGNING_PKCS12=$work/publisher.p12
(
  cd "$work"
  openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 2 -subj "/CN=Kalvor test authority" \
    -addext "basicConstraints=critical,CA:true" -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
  openssl req -newkey rsa:2048 -nodes -keyout publisher.key -out publisher.csr -subj "/CN=Kalvor test publisher" \
    2>/dev/null
  printf 'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' >usage.cnf
  openssl x509 -req -in publisher.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile usage.cnf \
    -out publisher.pem 2>/dev/null
  openssl pkcs12 -export -inkey publisher.key -in publisher.pem -certfile ca.pem -out publisher.p12 \
    -passout env:KALVOR_SIGNING_PASSWORD
)

"$here/../../scripts/sign.sh" "$exe" "$signed"
osslsigncode verify -CAfile "$work/ca.pem" -in "$signed" >"$work/verify.log" 2>&1 ||
  fail "the signed executable does not verify against the test authority: $(tail -n 3 "$work/verify.log")"

# One byte of the code, well before the signature, changed after signing.
cp "$signed" "$work/tampered.exe"
printf '\x5a' | dd of="$work/tampered.exe" bs=1 seek=1100 conv=notrunc status=none
if osslsigncode verify -CAfile "$work/ca.pem" -in "$work/tampered.exe" >/dev/null 2>&1; then
  fail "an executable changed after signing still verifies"
fi

osslsigncode remove-signature -in "$signed" -out "$work/unsigned.exe" >/dev/null
cmp -s "$work/unsigned.exe" "$exe" || fail "removing the signature does not give back the unsigned executable"

"$@" "$signed" || fail "the executable check fails on the signed executable"

# Everything of the build but the Wine prefixes, which no step of signing touches.
if grep -rqF "$password" "$build" --exclude-dir=signing-keys --exclude-dir=wine 2>/dev/null; then
  fail "the signing password was written into the build folder"
fi
[ $failures -eq 0 ] && echo "signing: all checks passed on $(basename "$exe")"
exit $((failures > 0))
