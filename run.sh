#!/usr/bin/env bash
# Builds the updater and runs its main job.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
./build/tools/kx40t-mkimage --inspect build/resources/upd_mini_boot_main.bin
