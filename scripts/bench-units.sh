#!/usr/bin/env bash
# Updating several virtual KX40Ts at once: the wall time of kx40t-update --all over 1, 4 and 8
# units, as ratios to a single run on one unit, and the CPU time per unit (the program and every
# unit's run) beside the single run's. Each figure is the median of KX40T_BENCH_REPEAT runs (3).
# Usage: bench-units.sh PATH/TO/kx40t-update [SIM SETTINGS]
set -euo pipefail
update=${1:?usage: bench-units.sh kx40t-update [settings]}
settings=${2:-link=full,flash=realistic,flashscale=0.05}
repeat=${KX40T_BENCH_REPEAT:-3}
goal=1.3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run on fresh units: prints "wall cpu" in seconds (cpu: user + system of the whole tree).
measure() {
  local units=$1; shift
  local dir="$work/run"
  rm -rf "$dir"; mkdir -p "$dir"
  local TIMEFORMAT='%R %U %S'
  local t
  t=$( { time env -u KX40T_SIM_CAPTURE KX40T_DRIVER=sim KX40T_SIM="devices=$units,$settings" \
           KX40T_SIM_STATE="$dir/unit%n.json" XDG_STATE_HOME="$dir/state" \
           "$update" "$@" >"$dir/out" 2>"$dir/err"; } 2>&1 ) || {
    echo "bench-units: kx40t-update $* on $units unit(s) failed:" >&2
    cat "$dir/out" "$dir/err" >&2
    exit 1
  }
  awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }' <<<"$t"
}

# The medians of $repeat runs, "wall cpu", each taken on its own.
median() {
  local units=$1; shift
  local runs
  runs=$(for _ in $(seq "$repeat"); do measure "$units" "$@"; done)
  printf '%s %s\n' "$(cut -d' ' -f1 <<<"$runs" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')" \
    "$(cut -d' ' -f2 <<<"$runs" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')"
}

read -r single_wall single_cpu < <(median 1)
printf 'Several units at once (sim driver, %s; median of %s runs)\n' "$settings" "$repeat"
printf '%-22s %8s %9s %12s %14s\n' "run" "wall s" "vs single" "cpu s/unit" "cpu vs single"
printf '%-22s %8.2f %9s %12.3f %14s\n' "single run, 1 unit" "$single_wall" "1.00" "$single_cpu" "1.00"
eight_ratio=""
for units in 1 4 8; do
  read -r wall cpu < <(median "$units" --all)
  ratio=$(awk -v a="$wall" -v b="$single_wall" 'BEGIN { printf "%.2f", a / b }')
  per_unit=$(awk -v c="$cpu" -v n="$units" 'BEGIN { printf "%.3f", c / n }')
  cpu_ratio=$(awk -v a="$per_unit" -v b="$single_cpu" 'BEGIN { printf "%.2f", a / b }')
  printf '%-22s %8.2f %9s %12s %14s\n' "--all, $units unit(s)" "$wall" "$ratio" "$per_unit" "$cpu_ratio"
  [ "$units" = 8 ] && eight_ratio=$ratio
done
if awk -v r="$eight_ratio" -v g="$goal" 'BEGIN { exit !(r <= g) }'; then
  echo "goal met: 8 units in ${eight_ratio} x the time of one (at most $goal)"
else
  echo "goal missed: 8 units in ${eight_ratio} x the time of one (at most $goal)"
fi
