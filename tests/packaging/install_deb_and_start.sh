#!/usr/bin/env bash
# Run by hand, as root, on a machine where the package is not installed (it changes the system, so
# it is no CTest test): installs the Debian package with apt, starts the program from the Exec line
# of its installed launcher entry under Xvfb, waits for the window "Vuzurivov", and purges the package
# again, also when a step fails.
#
# Usage: tests/packaging/install_deb_and_start.sh path/to/vuzurivov_*.deb
set -euo pipefail

deb=$(realpath "$1")
[[ $(id -u) == 0 ]] || { echo "needs root (apt-get install)" >&2; exit 1; }
for tool in apt-get xvfb-run xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is not installed (scripts/setup --test installs it)" >&2; exit 1; }
done
if dpkg-query -W -f='${Status}' vuzurivov 2>/dev/null | grep -q 'install ok installed'; then
  echo "vuzurivov is installed already; remove it first (apt-get purge vuzurivov)" >&2
  exit 1
fi

purge() {
  echo "== apt-get purge vuzurivov"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 purge -y -qq vuzurivov >/dev/null
  if dpkg-query -W -f='${Status}' vuzurivov 2>/dev/null | grep -q 'installed'; then
    echo "FAIL: vuzurivov is still installed" >&2
    exit 1
  fi
  [[ ! -e /usr/bin/vuzurivov && ! -e /usr/share/applications/vuzurivov.desktop ]] ||
    { echo "FAIL: files of the package are left behind" >&2; exit 1; }
  echo "purged; nothing of the package is left"
}

echo "== apt-get install $deb"
DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "$deb"
trap purge EXIT
dpkg-query -W -f='${Package} ${Version} ${Status}\n' vuzurivov

desktop=/usr/share/applications/vuzurivov.desktop
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
# Field codes (%f, %U, ...) stand for what a launcher passes; the entry should have none.
exec_line=$(sed -E 's/ ?%[fFuUdDnNickvm]//g' <<<"$exec_line")
echo "== Exec line of $desktop: $exec_line (resolves to $(command -v "${exec_line%% *}"))"

# In a clean environment, as a launcher starts it: the installed program from PATH, no build tree.
xvfb-run -a -s '-screen 0 1280x1024x24 -noreset' bash -c '
    env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$HOME" DISPLAY="$DISPLAY" XAUTHORITY="$XAUTHORITY" \
      $1 &
    pid=$!
    start=$(date +%s.%N)
    win=$(timeout 10 xdotool search --sync --name "^Vuzurivov\$" 2>&1) || win=
    shown=$(date +%s.%N)
    win=${win%%$'"'"'\n'"'"'*}
    if [[ ! $win =~ ^[0-9]+$ ]]; then
      echo "FAIL: no window named Vuzurivov within 10 s${win:+ ($win)}" >&2
      kill "$pid" 2>/dev/null
      exit 1
    fi
    echo "window $win \"$(xdotool getwindowname "$win")\" of $(readlink /proc/$pid/exe)," \
         "found within $(awk "BEGIN { printf \"%.1f\", $shown - $start }") s of the start"
    xdotool getwindowgeometry "$win"
    xprop -id "$win" WM_CLASS
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  ' launcher "$exec_line"
echo "started from the launcher entry: OK"
