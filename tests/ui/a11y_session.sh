#!/usr/bin/env bash
# Runs a program as a screen reader's desktop would: on an X server of its own (Xvfb), in a
# D-Bus session with the accessibility bus of AT-SPI running, so that Qt's AT-SPI bridge is
# active and accessibility events are delivered.
#
#   tests/ui/a11y_session.sh PROGRAM [ARGS...]
#
# Exits 77 (skipped) when Xvfb, dbus-run-session, dbus-send or at-spi2-core is missing.
set -euo pipefail

program=${1:?usage: a11y_session.sh PROGRAM [ARGS...]}
shift

. "$(dirname "$0")/../xvfb.sh"
require_tools Xvfb dbus-run-session dbus-send
if [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "SKIP: at-spi2-core is not installed"
  exit 77
fi

start_session_xvfb

export QT_QPA_PLATFORM=xcb
# The bridge turns on when a screen reader runs, or always with this variable.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
export VUZ_A11Y_SESSION=1
unset WAYLAND_DISPLAY

# Qt turns its bridge on only once the accessibility bus is registered: start it first.
status=0
dbus-run-session -- bash -c '
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress \
    >/dev/null || { echo "FAIL: no accessibility bus" >&2; exit 1; }
  exec "$@"' a11y-session "$program" "$@" 2> >(grep -v -e "Failed to set fd limit" -e "^dbus-daemon\[" \
    -e "SpiRegistry daemon" >&2) || status=$?
exit "$status"
