#!/usr/bin/env bash
# The program on X displays of 8 and 16 bits of colour. On 8 bits, which the toolkit cannot
# draw on, it must end at once with exit code 1 and one line on stderr that says why (not a
# crash after a flood of painter warnings); on 16 bits it must show its window and run.
#   tests/app/display_depth.sh PROGRAM
set -euo pipefail
program=${1:?usage: display_depth.sh PROGRAM}
. "$(dirname "$0")/../xvfb.sh"
require_tools Xvfb xdotool
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work
unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

start_xvfb "$work" 8
status=0
timeout 20 "$program" >"$work/app.out" 2>"$work/app.err" || status=$?
[ "$status" -eq 1 ] || fail "8-bit display: exit code $status, expected 1"
[ "$(wc -l <"$work/app.err")" -eq 1 ] || fail "8-bit display: $(wc -l <"$work/app.err") lines on stderr, expected 1"
grep -q "8-bit colour" "$work/app.err" || fail "8-bit display: the message does not name the colour depth"
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null || true; xvfb_pid=""
rm -f "$work/display"

start_xvfb "$work" 16
"$program" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
timeout 20 xdotool search --sync --onlyvisible --pid "$app_pid" >/dev/null ||
  fail "16-bit display: no window came up"
kill -0 "$app_pid" 2>/dev/null || fail "16-bit display: the program ended"
echo "PASS: 8-bit display refused in one line with exit code 1; 16-bit display runs"
