# Sourced: the environment of one private, quiet Wine prefix.
# Usage: . scripts/wine-env.sh SESSION_DIR   (the prefix lives in SESSION_DIR/prefix)
KALVOR_WINE_DIR=$(realpath -m "$1")
export WINEPREFIX="$KALVOR_WINE_DIR/prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono and no Gecko: nothing here needs them, and installing them would prompt.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver64
