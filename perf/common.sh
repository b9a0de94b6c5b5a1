# Shared set-up of the perf/check-* scripts (sourced): the build, a quiet environment and an
# optional X server.
#   perf_build TARGET...     configures $build if needed and builds the targets
#   perf_xvfb                starts Xvfb on a free display, sets $xvfb_display (stopped at exit);
#                            numbers from $PERF_XVFB_FIRST to $PERF_XVFB_LAST (90, 250)
cd "$(dirname "$0")/.."
build=${PERF_BUILD_DIR:-build-perf}
scripts/setup --test >/dev/null

perf_build() {
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVUZ_TESTS=ON >/dev/null
  fi
  cmake --build "$build" --target "$@" >/dev/null
}

export XDG_RUNTIME_DIR=${TMPDIR:-/tmp}/vuz-perf-xdg-$UID
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER
export QT_SCALE_FACTOR=1 LC_ALL=C.UTF-8

xvfb_pid=
xvfb_display=
perf_xvfb() {
  local n
  for n in $(seq "${PERF_XVFB_FIRST:-90}" "${PERF_XVFB_LAST:-250}"); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
      Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
      xvfb_pid=$!
      xvfb_display=:$n
      trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
      for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && return 0; sleep 0.05; done
      return 1
    fi
  done
  return 1
}
