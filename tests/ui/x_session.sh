#!/usr/bin/env bash
# Runs a program on an X server of its own (Xvfb, the xcb platform), with no platform theme and
# away from the user's settings: where styles animate what they draw, as they do not offscreen.
#
#   tests/ui/x_session.sh PROGRAM [ARGS...]
#
# Exits 77 (skipped) when Xvfb is missing.
set -euo pipefail

program=${1:?usage: x_session.sh PROGRAM [ARGS...]}
shift

. "$(dirname "$0")/../xvfb.sh"
require_tools Xvfb

start_session_xvfb

export QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME=$work/config
unset QT_QPA_PLATFORMTHEME XDG_CURRENT_DESKTOP WAYLAND_DISPLAY
status=0
"$program" "$@" || status=$?
exit "$status"
