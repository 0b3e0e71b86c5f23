#!/bin/sh
# Where the time of a whole update goes: builds the programs and kx40t-bench (release build in
# build, as run.sh does, or in $KX40T_BENCH_BUILD), runs an update against the virtual KX40T on the instant,
# full-speed and high-speed links and prints the figures; the same figures go to bench.json
# (or the file given with --json). Further arguments go to kx40t-bench, e.g.
# --flash flash=instant for a quick run without flash work. Then it times kx40t-update --all over
# 1, 4 and 8 virtual KX40Ts (scripts/bench-units.sh); with --units first it does only that.
set -eu
# --usbemu: what libusb's event handling costs on the emulated bus, a separate measurement.
if [ "${1:-}" = "--usbemu" ]; then
  shift
  exec "$(dirname "$0")/bench-usbemu.sh" "$@"
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KX40T_BENCH_BUILD:-$root/build}
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
units_only=""
if [ "${1:-}" = "--units" ]; then
  units_only=1
  shift
fi
targets="kx40t-bench kx40t-update"
[ -n "$units_only" ] && targets="kx40t-update"
window=""
if [ -z "$units_only" ] && grep -q '^KX40T_BUILD_GUI:BOOL=ON' "$build/CMakeCache.txt"; then
  targets="$targets kx40t-updater"
  window="--window $build/app/kx40t-updater"
fi
# shellcheck disable=SC2086
nice cmake --build "$build" -j"${KX40T_BENCH_JOBS:-2}" --target $targets >/dev/null
if [ -z "$units_only" ]; then
  # shellcheck disable=SC2086
  "$build/bench/kx40t-bench" --cli "$build/cli/kx40t-update" $window "$@"
  echo
fi
exec "$root/scripts/bench-units.sh" "$build/cli/kx40t-update"
