#!/usr/bin/env bash
# Runs a program under the GTK platform theme (Debian's qt6-gtk-platformtheme), light or dark, as
# on a GTK desktop: on an X server of its own (Xvfb; the theme opens the display through GTK,
# which the offscreen platform has not), with GTK's Adwaita theme or its dark form, away from
# the user's own GTK settings. The program is told the form in VUZ_GTK_THEME_FORM, so that it
# can check that the theme is in use and dark where asked for (Qt falls back to no theme without
# a word when the plugin is missing).
#
#   tests/ui/gtk_session.sh light|dark PROGRAM [ARGS...]
#
# Exits 77 (skipped) when Xvfb is missing.
set -euo pipefail

form=${1:?usage: gtk_session.sh light|dark PROGRAM [ARGS...]}
program=${2:?usage: gtk_session.sh light|dark PROGRAM [ARGS...]}
shift 2
case $form in
  light) gtk_theme=Adwaita ;;
  dark) gtk_theme=Adwaita:dark ;;
  *) echo "gtk_session.sh: unknown form '$form' (light or dark)" >&2; exit 2 ;;
esac

. "$(dirname "$0")/../xvfb.sh"
require_tools Xvfb
# In a sanitizer build: GTK and the theme's plugin keep what gtk_init makes until the process
# ends, hundreds of blocks, many made on GTK's own threads or with stacks deeper than
# LeakSanitizer keeps, which no suppression tells apart from the program's. The same tests look
# for leaks in their offscreen runs; here the sanitizers check the rest, unwinding fast (whole
# stacks at every allocation made a run ten times slower).
export ASAN_OPTIONS="$ASAN_OPTIONS:detect_leaks=0:fast_unwind_on_malloc=1"

start_session_xvfb

export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME=$gtk_theme VUZ_GTK_THEME_FORM=$form
export XDG_CONFIG_HOME=$work/config
unset WAYLAND_DISPLAY
status=0
"$program" "$@" || status=$?
exit "$status"
