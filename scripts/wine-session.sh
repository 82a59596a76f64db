#!/usr/bin/env bash
# Starts or stops the Wine session that the Windows tests run in:
#   wine-session.sh start DIR [win32|win64]   start Xvfb, make the prefix unless it is up to date,
#                                             then start a persistent wineserver
#   wine-session.sh stop DIR                  end the wineserver and Xvfb
#   wine-session.sh key DIR [win32|win64]     print the key the session's prefix is kept under
# The session gets its own Xvfb display, so tests never open windows on the user's
# screen; with KALVOR_DISPLAY set, it uses that display instead.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
action=$1
. "$here/wine-env.sh" "$2" "${3:-}"
mkdir -p "$KALVOR_WINE_DIR"
echo "$WINEARCH" >"$KALVOR_WINE_DIR/arch"
if [ "$action" != stop ] && ! "$WINE" --version >/dev/null 2>&1; then
  echo "Wine's $WINEARCH loader ($WINE) cannot run here: for win32, run this through" \
    "scripts/wine32-run.sh, which brings it; else Wine is not installed (scripts/install-deps.sh)" >&2
  exit 1
fi

# The session's Xvfb, by its process number and start time, written with the process namespace they
# are valid in: a view of scripts/wine32-run.sh has its own, and ends with all that ran in it. The
# start time tells it from another process that took its number after it ended, which happens within
# seconds on a busy machine.
pidfile="$KALVOR_WINE_DIR/xvfb.pid"
namespace=$(readlink /proc/self/ns/pid)
started_at() { # started_at PID: when the process started, in the kernel's clock ticks; nothing if none runs
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  read -r -a stat <<<"$stat"
  [ "${stat[0]}" = Z ] || echo "${stat[19]}" # (an ended one, yet to be collected by its parent: none)
}
session_xvfb() { # prints the process number of the session's Xvfb, while it runs in this namespace
  local pid recorded start
  [ -f "$pidfile" ] && read -r pid recorded start <"$pidfile" && [ "$recorded" = "$namespace" ] &&
    [ -n "$start" ] && [ "$(started_at "$pid")" = "$start" ] && echo "$pid"
}

start_xvfb() {
  local displayfile="$KALVOR_WINE_DIR/display" xvfb
  if [ -n "${KALVOR_DISPLAY:-}" ]; then
    echo "$KALVOR_DISPLAY" >"$displayfile"
    return
  fi
  if session_xvfb >/dev/null; then
    return
  fi
  rm -f "$displayfile"
  # -displayfd picks a free display number and writes it once the server is ready.
  setsid Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp \
    3>"$displayfile" </dev/null >"$KALVOR_WINE_DIR/xvfb.log" 2>&1 &
  echo "$! $namespace $(started_at $!)" >"$pidfile"
  local limit=$((10 * KALVOR_SLOWDOWN))
  for _ in $(seq $((limit * 10))); do
    [ -s "$displayfile" ] && break
    sleep 0.1
  done
  [ -s "$displayfile" ] || {
    echo "Xvfb did not start within $limit s; its log follows" >&2
    cat "$KALVOR_WINE_DIR/xvfb.log" >&2
    exit 1
  }
  echo ":$(tr -d '\n' <"$displayfile")" >"$displayfile"
}

# Ends the wineserver, and with it every program of the session, as `wineserver -k` does: by SIGINT.
# Its end is awaited here, at once, where -k waits in ever longer steps (half a second more each
# session). Past the bound, the server is killed, and this fails: the server writes the registry to
# the prefix as it ends, which a killed one never did.
end_wine() {
  "$WINESERVER" -k2 2>/dev/null || return 0
  timeout $((10 * KALVOR_SLOWDOWN)) "$WINESERVER" -w 2>/dev/null && return 0
  "$WINESERVER" -k9 2>/dev/null || true
  return 1
}

# The prefix is marked, last, with the settings it was made with, once they are written to it.
prefix_stamp="$WINEPREFIX/.kalvor-prefix"
prefix_settings=$(sha1sum "$here/wine-prefix.reg" | cut -d' ' -f1)
prefix_up_to_date() { [ -f "$prefix_stamp" ] && [ "$(cat "$prefix_stamp")" = "$prefix_settings" ]; }

make_prefix() {
  echo "Preparing the $WINEARCH Wine prefix in $WINEPREFIX"
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
  # Minutes where the 32-bit programs run emulated: a line every 30 s shows that it is moving.
  "$WINE" wineboot -i >/dev/null 2>&1 &
  local boot=$! waited=0 limit=${KALVOR_SESSION_SECONDS:-120}
  while kill -0 "$boot" 2>/dev/null; do
    if [ $waited -ge "$limit" ]; then
      kill "$boot"
      "$WINESERVER" -k 2>/dev/null || true
      echo "Wine did not prepare the prefix within $limit s: remove $WINEPREFIX and try again" >&2
      exit 1
    fi
    sleep 1
    waited=$((waited + 1))
    [ $((waited % 30)) -ne 0 ] || echo "  still preparing the prefix: ${waited} s"
  done
  wait "$boot"
  "$WINE" regedit /S "Z:$(echo "$here/wine-prefix.reg" | tr / '\\')" >/dev/null 2>&1
  # Wine writes the registry to the prefix when its server ends.
  if ! end_wine; then
    rm -rf "$WINEPREFIX"
    echo "Wine's server did not end within $((10 * KALVOR_SLOWDOWN)) s after making the prefix, and was killed" \
      "before it wrote the registry: the prefix is removed; try again" >&2
    exit 1
  fi
  echo "$prefix_settings" >"$prefix_stamp"
}

# A prefix is kept in the user's caches (scripts/cache.sh), and every later session, of any checkout,
# starts from a copy of it: Wine takes ten seconds to make one, more where it is emulated. Its key:
# the Wine that makes it (its version; for win32, the 32-bit Wine and the emulator, if any, that
# scripts/wine32-run.sh names), the scripts that make and run a prefix, and the locale, which Wine
# takes the Windows language from. Worked out once, before the prefix is made: an edit meanwhile
# keeps it under the key of what made it.
kept_prefix_key() {
  {
    "$WINE" --version
    [ "$WINEARCH" != win32 ] || echo "${KALVOR_WINE32_RUNTIME:?run the 32-bit Wine through scripts/wine32-run.sh}"
    cat "$here/wine-session.sh" "$here/wine-env.sh" "$here/wine-loaders.sh" "$here/wine-prefix.reg"
    echo "$KALVOR_WINE_LOCALE"
  } | sha256sum | cut -d' ' -f1
}

create_prefix() {
  ! prefix_up_to_date || return 0
  . "$here/cache.sh"
  local kind=prefix-$WINEARCH key
  key=$(kept_prefix_key)
  rm -rf "$WINEPREFIX" "$WINEPREFIX.partial"
  if cache_take "$kind" "$key"; then
    # Copied whole under another name first: an interrupted copy is no prefix.
    cp -a "$cache_entry/prefix" "$WINEPREFIX.partial"
    cache_release
    mv -T "$WINEPREFIX.partial" "$WINEPREFIX"
    echo "The $WINEARCH Wine prefix, a copy of the one kept in $cache_entry"
    return
  fi
  make_prefix
  # Not kept, the session goes on with the prefix it made.
  if cache_start "$kind" "$key" && cp -a "$WINEPREFIX" "$cache_new/prefix" && cache_keep "$kind" "$key"; then
    echo "The $WINEARCH Wine prefix kept in $cache_entry"
  else
    cache_drop
    echo "The $WINEARCH Wine prefix was not kept in $(cache_kind "$kind")/$key (above, why): going on with it" >&2
  fi
}

# Ends the session's Xvfb, and awaits its end: a display still closing when the stop returns would
# be taken for one that the session left running. Past the bound, it is killed.
end_xvfb() { # end_xvfb PID
  local limit=$((10 * KALVOR_SLOWDOWN)) start
  start=$(started_at "$1")
  [ -n "$start" ] && kill "$1" 2>/dev/null || return 0
  for _ in $(seq $((limit * 20))); do
    [ "$(started_at "$1")" = "$start" ] || return 0
    sleep 0.05
  done
  [ "$(started_at "$1")" != "$start" ] || kill -KILL "$1" 2>/dev/null || true
  echo "Xvfb ($1) did not end within $limit s, and was killed" >&2
}

stop_session() {
  local xvfb
  end_wine || echo "Wine's server did not end within $((10 * KALVOR_SLOWDOWN)) s, and was killed" >&2
  if [ -f "$pidfile" ]; then
    if xvfb=$(session_xvfb); then end_xvfb "$xvfb"; fi
    rm -f "$pidfile" "$KALVOR_WINE_DIR/display"
  fi
}

case "$action" in
  start)
    start_xvfb
    export DISPLAY
    DISPLAY=$(cat "$KALVOR_WINE_DIR/display")
    create_prefix
    # A persistent server spares every test its start-up; an existing one is reused.
    "$WINESERVER" -p </dev/null >/dev/null 2>&1 || true
    # Start Wine's services now, detached from any test's output.
    "$WINE" wineboot </dev/null >/dev/null 2>&1
    echo "Wine session ready on display $DISPLAY"
    ;;
  stop)
    stop_session
    echo "Wine session stopped"
    ;;
  key)
    kept_prefix_key
    ;;
  *)
    echo "usage: $0 start|stop|key DIR [win32|win64]" >&2
    exit 2
    ;;
esac
