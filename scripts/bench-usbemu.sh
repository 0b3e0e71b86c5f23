#!/bin/sh
# What libusb's event handling costs on the emulated USB bus: builds kx40t-usbemu and
# kx40t-usbpoll (release build in build, or in $KX40T_BENCH_BUILD) and measures, for 0, 1 and 4
# KX40T ports standing open in one process, the CPU time of the process, of its libusb event
# threads and of the emulator answering them; 4 ports once with a libusb context (event thread)
# per unit, as every engine makes its own today, and once with one context for all. The
# figures also go to bench-usbemu.json (or the file given with --json). --seconds S sets the
# length of each measurement (default 5).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KX40T_BENCH_BUILD:-$root/build}
json=bench-usbemu.json
window=5
while [ $# -gt 0 ]; do
  case $1 in
    --json) json=$2; shift 2 ;;
    --seconds) window=$2; shift 2 ;;
    *) echo "bench-usbemu.sh: unknown option $1" >&2; exit 64 ;;
  esac
done
launcher=""
if command -v ccache >/dev/null 2>&1; then
  launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
fi
# shellcheck disable=SC2086
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null
nice cmake --build "$build" -j"${KX40T_BENCH_JOBS:-2}" --target kx40t-usbemu kx40t-usbpoll >/dev/null
if [ ! -x "$build/drivers/usbemu/kx40t-usbemu" ] || [ ! -x "$build/bench/kx40t-usbpoll" ]; then
  echo "bench-usbemu.sh: kx40t-usbemu or kx40t-usbpoll was not built (umockdev or libusb missing)" >&2
  exit 1
fi

measure() { # devices ports context
  KX40T_DRIVER=usb KX40T_SIM=reentry=100 KX40T_SIM_CAPTURE='' KX40T_SIM_STATE='' \
    "$build/drivers/usbemu/kx40t-usbemu" --devices "$1" -- \
    "$build/bench/kx40t-usbpoll" --units "$2" --context "$3" --seconds "$window" --json
}

echo "libusb event handling on the emulated bus, ${window} s per row, $(nproc) cores"
printf '%-32s %8s %14s %14s %14s\n' "" "threads" "process" "event threads" "kx40t-usbemu"
rows=""
for row in "0 each none open" "1 each one open" "4 each four open, a context each" \
           "4 shared four open, one context"; do
  # shellcheck disable=SC2086
  set -- $row
  ports=$1 context=$2
  shift 2
  label="$*"
  line=$(measure 4 "$ports" "$context")
  rows="$rows${rows:+,
}  $(printf '%s' "$line" | sed "s/^{/{\"row\": \"$label\", /")"
  printf '%s\n' "$line" | /usr/bin/python3 -c '
import json, sys
r = json.load(sys.stdin)
wall = r["wall_s"]
emu = r["cpu_emulator_s"]
cell = lambda s: "%5.2f s %4.2fc" % (s, s / wall)
print("%-32s %8d %14s %14s %14s" % (sys.argv[1], r["event_threads"], cell(r["cpu_process_s"]),
      cell(r["cpu_event_threads_s"]), cell(emu) if emu is not None else "-"))
' "$label"
done
printf '[\n%s\n]\n' "$rows" > "$json"
echo "(c: cores busy on average; figures in $json)"
