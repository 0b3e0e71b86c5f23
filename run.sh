#!/usr/bin/env bash
# Builds the updater and runs its main job: a fresh virtual KX40T is updated from the command
# line over a USB full-speed link, then checked again to show that it now runs the new firmware.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target kx40t-update kx40t-updater kx40t-mkimage

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KX40T_SIM_STATE="$work/virtual-kx40t.json"
# USB full speed, flash work shown at 1/20 of the real erase and write times.
export KX40T_SIM="link=full,flash=realistic,flashscale=0.05"

echo "== The embedded firmware image"
./build/tools/kx40t-mkimage --inspect build/resources/upd_mini_boot_main.bin | tail -n 3
echo
echo "== Updating a fresh virtual KX40T"
./build/cli/kx40t-update --driver sim
echo
echo "== Checking the same virtual KX40T again"
./build/cli/kx40t-update --driver sim
echo
cat <<MSG
To open the window against a virtual KX40T:
  KX40T_DRIVER=sim KX40T_SIM=link=full ./build/app/kx40t-updater
(add KX40T_SIM_STATE=<file> to keep the virtual device between runs; see README.md)
MSG
