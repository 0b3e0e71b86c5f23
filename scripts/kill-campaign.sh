#!/usr/bin/env bash
# Kills the command line (SIGKILL) at a random moment of an update against a virtual KX40T
# that keeps its state in a file, then runs a plain update, which must complete and leave the
# device current. Repeats; prints the recoveries.
#   scripts/kill-campaign.sh [rounds] [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-50}
build=${2:-build}
updater="$build/cli/kx40t-update"
if [ ! -x "$updater" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kx40t-update
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KX40T_DRIVER=sim KX40T_SIM_CAPTURE=
# Visible flash work, so the kill lands in every stage: search, entry, data, flash, restart.
export KX40T_SIM="reentry=100,flash=realistic,flashscale=0.01"

recovered=0
for ((round = 1; round <= rounds; round++)); do
  export KX40T_SIM_STATE="$work/device-$round.json"
  # A whole update takes about 9 s here; the kill falls anywhere in the first 10.
  delay_ms=$(( RANDOM % 10000 ))
  "$updater" >"$work/killed.out" 2>&1 &
  pid=$!
  sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  stage=$(grep -v '^ *$' "$work/killed.out" | tail -n 1 | cut -c1-40)
  if "$updater" >"$work/again.out" 2>&1 && "$updater" --check >"$work/check.out" 2>&1; then
    recovered=$((recovered + 1))
    echo "round $round: killed after ${delay_ms} ms (${stage:-before any output}): recovered"
  else
    echo "round $round: killed after ${delay_ms} ms (${stage:-before any output}): NOT RECOVERED"
    sed 's/^/    /' "$work/again.out" "$work/check.out"
  fi
done
echo "recoveries: $recovered of $rounds"
[ "$recovered" -eq "$rounds" ]
