#!/usr/bin/env bash
# Runs every fuzz target for a while and prints, per target, the inputs tried, the coverage
# reached and the findings. Usage: scripts/fuzz.sh [seconds per target, default 60]
# The corpora grow in build-fuzz/fuzz/long/<target>/corpus across runs (the checked-in seeds in
# fuzz/corpus are only read); findings land in build-fuzz/fuzz/long/<target>/findings.
# FUZZ_JOBS=n runs n targets at a time (default 1; mind the other users of the machine).
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
jobs=${FUZZ_JOBS:-1}
build=build-fuzz
targets=(fuzz_updatefile fuzz_updatefile_crc fuzz_receive fuzz_device fuzz_simsettings fuzz_simstate fuzz_textout)
corpus_of() { case $1 in fuzz_updatefile*) echo updatefile ;; *) echo "${1#fuzz_}" ;; esac; }

./scripts/install-deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKX40T_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export QT_QPA_PLATFORM=offscreen KX40T_SIM= KX40T_SIM_STATE= KX40T_SIM_CAPTURE=

run_one() {
  local t=$1 dir=$build/fuzz/long/$1
  mkdir -p "$dir/corpus" "$dir/findings"
  "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" "fuzz/corpus/$(corpus_of "$t")" \
    >"$dir/log.txt" 2>&1 || true
}

for t in "${targets[@]}"; do
  run_one "$t" &
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
done
wait

status=0
printf '%-22s %12s %8s %8s %9s %s\n' target runs seconds cov features findings
for t in "${targets[@]}"; do
  dir=$build/fuzz/long/$t
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log.txt" | tail -1)
  secs=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log.txt" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$dir/log.txt" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$dir/log.txt" | tail -1 | cut -d' ' -f2)
  findings=$(find "$dir/findings" -type f | wc -l)
  printf '%-22s %12s %8s %8s %9s %s\n' "$t" "${runs:-?}" "$seconds" "${cov:-?}" "${ft:-?}" "$findings"
  [ -n "${secs:-}" ] || true
  if [ "$findings" -ne 0 ] || ! grep -q '^stat::number_of_executed_units' "$dir/log.txt"; then
    echo "  $t: see $dir/log.txt and $dir/findings/" >&2
    status=1
  fi
done
exit $status
