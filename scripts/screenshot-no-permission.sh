#!/usr/bin/env bash
# Takes the screenshots of the window meeting a KX40T that this user may not open, in a light
# and a dark look: Xvfb with openbox, the virtual KX40T on the emulated USB bus with device
# nodes nobody may open, the updater run as the user nobody.
# Usage: scripts/screenshot-no-permission.sh BUILD_DIR [OUT_DIR]   (as root, for setpriv)
set -euo pipefail
build=$(cd "$1" && pwd)
out=${2:-$(dirname "$0")/../docs}
display=:${KX40T_SCREENSHOT_DISPLAY:-97}
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x600x24 -ac -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

cat >"$work/dark.qss" <<'QSS'
QWidget { background-color: #2d2f33; color: #e8e8e8; }
QPushButton { background-color: #3b3e44; border: 1px solid #5a5e66; padding: 4px 14px; }
QLabel#label_status { border: 2px solid #1c1d20; }
QProgressBar { border: 1px solid #5a5e66; background-color: #25272b; }
QSS
chmod 644 "$work/dark.qss"

shoot() {
  local name=$1; shift
  "$build/drivers/usbemu/kx40t-usbemu" --node-mode 0000 -- \
    setpriv --reuid=nobody --regid=nogroup --clear-groups \
    env HOME="$work" XDG_RUNTIME_DIR= KX40T_SIM=reentry=100 "$build/app/kx40t-updater" "$@" \
    >"$work/$name.log" 2>&1 &
  local emu=$!
  # The warning box has the window's title too: wait for the second window of that title.
  for _ in $(seq 100); do
    [ "$(xdotool search --name 'KX40T Firmware Updater' 2>/dev/null | wc -l)" -ge 2 ] && break
    sleep 0.2
  done
  sleep 1
  # The windows on the black root, cut to what they cover.
  import -window root -trim +repage "$out/$name.png"
  kill "$emu" 2>/dev/null || true
  wait "$emu" 2>/dev/null || true
  echo "$out/$name.png"
}

shoot screenshot-no-permission
shoot screenshot-no-permission-dark -stylesheet "$work/dark.qss"
