#!/usr/bin/env bash
# Says how 32-bit programs run on this machine: "native" where its kernel runs them, tried with a
# 32-bit program that runs and ends at once (LOADER, the 32-bit tree's dynamic loader, glibc's
# ld-linux.so.2, asked for its version), else "emulated"; then, on the same line, why.
#   scripts/wine32-way.sh LOADER
# KALVOR_WINE32_WAY=emulated says "emulated" even where the kernel runs 32-bit programs: to try on
# such a machine the way that another needs.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 LOADER" >&2; exit 2; }
case "${KALVOR_WINE32_WAY:-}" in
  "") ;;
  emulated) echo "emulated, as KALVOR_WINE32_WAY asks"; exit 0 ;;
  *) echo "wine32: KALVOR_WINE32_WAY may only be 'emulated', not '$KALVOR_WINE32_WAY'" >&2; exit 2 ;;
esac
if "$1" --version >/dev/null 2>&1; then
  echo "native, this machine's kernel runs 32-bit programs"
else
  echo "emulated, this machine's kernel refuses 32-bit programs"
fi
