#!/usr/bin/env bash
# Runs the randomized fault campaign over many seeds on every core and prints one table:
# schedules run, outcomes by message, hangs, false successes and failed recoveries.
#   scripts/fault-campaign.sh [--usb] [count] [first-seed] [build-dir]
# --usb runs each seed through the libusb driver on the emulated USB bus, with faults of the
# bus drawn too; without it, through the virtual device's own driver.
# A failing seed is printed with the command that replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=()
driver=sim
if [ "${1:-}" = "--usb" ]; then
  mode=(--usb)
  driver=usb
  shift
fi

count=${1:-10000}
first=${2:-1}
build=${3:-build}
program="$build/tests/campaign/kx40t-faultcampaign"
if [ ! -x "$program" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kx40t-faultcampaign
fi
export QT_QPA_PLATFORM=offscreen KX40T_DRIVER=$driver KX40T_SIM= KX40T_SIM_STATE= KX40T_SIM_CAPTURE=

# The runs mostly wait on their time-outs, so more runs than cores keep the cores busy; on the
# emulated bus libusb's event thread keeps a core busy of its own, so one run per core.
if [ "$driver" = usb ]; then
  jobs=${JOBS:-$(nproc)}
else
  jobs=${JOBS:-$(( 2 * $(nproc) ))}
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
per=$(( (count + jobs - 1) / jobs ))
start=$(date +%s)
pids=()
# umockdev's preload library keeps a little of every emulated bus until the process ends, so
# over the bus a process runs at most this many seeds.
if [ "$driver" = usb ]; then chunk=100; else chunk=$per; fi
# One job: its seeds in chunks, one process each; a process that fails shows its last words.
run_job() {
  local j=$1 from=$2 n=$3 k=0 rc=0 m
  while (( n > 0 )); do
    m=$(( n < chunk ? n : chunk ))
    if ! "$program" "${mode[@]}" --first "$from" --count "$m" --totals >"$work/part$j.$k" 2>"$work/err$j.$k"; then
      rc=1
      if ! grep -q '^runs' "$work/part$j.$k"; then
        echo "seeds $from to $(( from + m - 1 )) did not finish:"
        tail -5 "$work/err$j.$k"
      fi
    fi
    from=$(( from + m ))
    n=$(( n - m ))
    k=$(( k + 1 ))
  done
  return $rc
}
for ((j = 0; j < jobs; j++)); do
  from=$(( first + j * per ))
  n=$(( count - j * per ))
  (( n > per )) && n=$per
  (( n <= 0 )) && break
  run_job "$j" "$from" "$n" &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
elapsed=$(( $(date +%s) - start ))

grep -h -A2 '^FAILED' "$work"/part* || true
awk -F'\t' -v elapsed="$elapsed" '
  $1 == "outcome" { outcome[$2] += $3; next }
  NF == 2 { total[$1] += $2 }
  END {
    printf "%-44s %8d\n", "schedules run", total["runs"]
    for (o in outcome) printf "  %-42s %8d\n", o, outcome[o]
    printf "%-44s %8d\n", "hangs", total["hangs"]
    printf "%-44s %8d\n", "false successes", total["false-successes"]
    printf "%-44s %8d\n", "failures without the user'"'"'s message", total["undocumented-failures"]
    printf "%-44s %8d\n", "failed recoveries", total["failed-recoveries"]
    printf "%-44s %8d\n", "recoveries that needed longer time-outs", total["slow-recoveries"]
    printf "%-44s %8d s\n", "wall time", elapsed
  }' "$work"/part*
exit $status
