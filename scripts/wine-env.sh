# Sourced: the environment of one private, quiet Wine prefix.
# Usage: . scripts/wine-env.sh SESSION_DIR [win32|win64]   (the prefix lives in SESSION_DIR/prefix)
# Without an architecture, the one the session was started with (win64 for a new one).
KALVOR_WINE_DIR=$(realpath -m "$1")
WINEARCH=${2:-$(cat "$KALVOR_WINE_DIR/arch" 2>/dev/null || echo win64)}
# What the build says of the session (tests/CMakeLists.txt writes it): how many times slower
# than this machine it runs, which widens every bound of the scripts and of the programs run
# in it, how long making its prefix may take, and the Unix locale Wine runs under.
KALVOR_SLOWDOWN=1 KALVOR_WINE_LOCALE=C.UTF-8
[ ! -f "$KALVOR_WINE_DIR/settings.sh" ] || . "$KALVOR_WINE_DIR/settings.sh"
# One program may run as a Windows of another language than the session's (a test says which
# Unix locale): Wine takes the language of each program from the locale it starts under.
[ -z "${KALVOR_PROGRAM_LOCALE:-}" ] || KALVOR_WINE_LOCALE=$KALVOR_PROGRAM_LOCALE
export KALVOR_SLOWDOWN
export WINEARCH
export WINEPREFIX="$KALVOR_WINE_DIR/prefix"
export WINEDEBUG=-all
# No Mono and no Gecko: nothing here needs them, and installing them would prompt. No menu
# builder: it would write desktop entries for the prefix under the user's home.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
. "$(dirname "${BASH_SOURCE[0]}")/wine-loaders.sh" "$WINEARCH"
# Fontconfig keeps the caches it makes for this session's Wine in the session's folder, never in
# the system's: a 32-bit Wine finds none of its own kind there. Made once, they serve every later
# program of the session.
# Wine draws a window's caption buttons with its Marlett font, as letters where it has none.
# Debian's Wine 8.0 finds none of its own fonts: it looks for them at "<its data folder>\../fonts",
# a path its own file lookup cannot resolve. So fontconfig offers Marlett, from Debian's fonts-wine,
# in a folder of the session's. Only Marlett: with Wine's Tahoma found, captions take it, and it has
# no Japanese.
# Each made only where it is not already as it should be, and then whole, under another name first:
# the session's programs, several at once, read them as they start.
export FONTCONFIG_FILE="$KALVOR_WINE_DIR/fonts.conf"
kalvor_marlett=$KALVOR_WINE_DIR/wine-fonts/marlett.ttf
if [ "$(readlink "$kalvor_marlett" 2>/dev/null)" != /usr/share/wine/fonts/marlett.ttf ]; then
  mkdir -p "$KALVOR_WINE_DIR/wine-fonts"
  ln -sfn /usr/share/wine/fonts/marlett.ttf "$kalvor_marlett.$$"
  mv -T "$kalvor_marlett.$$" "$kalvor_marlett"
fi
unset kalvor_marlett
kalvor_xml_path() { # the path, as XML text
  local path=${1//&/"&amp;"}
  echo "${path//</"&lt;"}"
}
kalvor_font_config=$(printf '%s\n' '<?xml version="1.0"?>' '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">' \
  '<fontconfig>' "  <cachedir>$(kalvor_xml_path "$KALVOR_WINE_DIR/fontconfig")</cachedir>" \
  '  <include>/etc/fonts/fonts.conf</include>' "  <dir>$(kalvor_xml_path "$KALVOR_WINE_DIR/wine-fonts")</dir>" \
  '</fontconfig>')
# (Written anew where a session of an earlier version has another.)
if [ "$(cat "$FONTCONFIG_FILE" 2>/dev/null)" != "$kalvor_font_config" ]; then
  echo "$kalvor_font_config" >"$FONTCONFIG_FILE.$$"
  mv -T "$FONTCONFIG_FILE.$$" "$FONTCONFIG_FILE"
fi
unset kalvor_font_config
unset -f kalvor_xml_path
# Wine takes the Windows language (code page, locale, user interface) from the Unix locale.
# Any but C.UTF-8, which is built into the C library, is made once from the C library's
# sources (Debian's locales package) into the session's own folder.
if [ "$KALVOR_WINE_LOCALE" != C.UTF-8 ]; then
  export LOCPATH="$KALVOR_WINE_DIR/locale"
  if [ ! -f "$LOCPATH/$KALVOR_WINE_LOCALE/LC_CTYPE" ]; then
    echo "Making the $KALVOR_WINE_LOCALE locale for Wine in $LOCPATH" >&2
    mkdir -p "$LOCPATH"
    localedef -i "${KALVOR_WINE_LOCALE%%.*}" -f "${KALVOR_WINE_LOCALE#*.}" "$LOCPATH/$KALVOR_WINE_LOCALE"
  fi
  # (This shell cannot take it for itself: it read LOCPATH as it started. Its warning is kept
  # out of the output; the programs it starts get both.)
  { export LC_ALL="$KALVOR_WINE_LOCALE"; } 2>/dev/null
fi
