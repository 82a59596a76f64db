# Sourced: how Wine is started on this machine, for one architecture.
# Usage: . scripts/wine-loaders.sh win32|win64   (sets WINE and WINESERVER)
# The loaders by name: Wine's launcher would pick the 32-bit one for a 32-bit program
# even where this kernel cannot run it. The 32-bit loader is there only in the view of
# scripts/wine32-run.sh; this machine's 64-bit server serves it too, at native speed where the
# 32-bit programs are emulated: scripts/wine32-prepare.sh fetches the 32-bit Wine of its version.
case "$1" in
  win32) WINE=/usr/lib/wine/wine WINESERVER=/usr/lib/wine/wineserver64 ;;
  win64) WINE=/usr/lib/wine/wine64 WINESERVER=/usr/lib/wine/wineserver64 ;;
  *) echo "wine-loaders.sh: no such architecture: '$1' (win32 or win64)" >&2; return 2 ;;
esac
# The loader starts this server when none runs.
export WINESERVER
# Wine turns Windows paths and texts into bytes by the locale: without a UTF-8 one it cannot
# even open a prefix whose path is not ASCII. C.UTF-8 is built into every Debian's C library.
export LC_ALL=C.UTF-8
