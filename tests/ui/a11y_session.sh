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

for tool in Xvfb dbus-run-session dbus-send; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 77
  fi
done
if [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
  echo "SKIP: at-spi2-core is not installed"
  exit 77
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || { cat "$work/xvfb.log" >&2; echo "FAIL: Xvfb did not start" >&2; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb reported no display" >&2; exit 1; }

export DISPLAY=":$(head -n1 "$work/display")"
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
