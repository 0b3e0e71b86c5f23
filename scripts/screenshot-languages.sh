#!/usr/bin/env bash
# Takes the screenshots of the window in each language, ready (versions read, Start enabled)
# and completed (after a whole update of the virtual KX40T): Xvfb with openbox, a CJK font.
# Usage: scripts/screenshot-languages.sh BUILD_DIR [LANGUAGE...]
#   writes docs/screenshots/<language>-ready.png and <language>-completed.png
set -euo pipefail
build=$(cd "$1" && pwd)
shift
languages=("$@")
[ ${#languages[@]} -gt 0 ] || languages=(de fr es it ja zh_CN ko pt_BR)
out=$(cd "$(dirname "$0")/.." && pwd)/docs/screenshots
mkdir -p "$out"
display=:${KX40T_SCREENSHOT_DISPLAY:-96}
work=$(mktemp -d)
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

locale_of() {
  case $1 in
    ja) echo ja_JP.UTF-8 ;;
    ko) echo ko_KR.UTF-8 ;;
    zh_CN | pt_BR) echo "$1.UTF-8" ;;
    *) echo "${1}_$(echo "$1" | tr '[:lower:]' '[:upper:]').UTF-8" ;;
  esac
}

# Versions read: the first time (ready), or after the restart that ends an update (completed).
versions_read() {
  case $2 in
    ready) grep -q 'notify -- eCmd_VersionNumber' "$1" ;;
    completed) awk '/request -- eCmd_Restart/ { r = 1 } r && /notify -- eCmd_VersionNumber/ { f = 1 }
                    END { exit !f }' "$1" ;;
  esac
}

# Runs the window until its trace shows the state, then takes the screen cut to the window.
shoot() {
  local language=$1 state=$2; shift 2
  local trace="$work/$language-$state.trace"
  : >"$trace"
  env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG="$(locale_of "$language")" HOME="$work" \
    KX40T_DRIVER=sim KX40T_SIM=reentry=50 KX40T_SIM_STATE= KX40T_SIM_CAPTURE= \
    XDG_STATE_HOME="$work/state" "$build/app/kx40t-updater" --trace "$@" 2>"$trace" &
  local app=$!
  for _ in $(seq 600); do
    versions_read "$trace" "$state" && break
    kill -0 "$app" 2>/dev/null || break
    sleep 0.2
  done
  sleep 1.5 # the window paints its last state
  import -window root -trim +repage "$out/$language-$state.png"
  kill "$app" 2>/dev/null || true
  wait "$app" 2>/dev/null || true
  echo "$out/$language-$state.png"
}

for language in "${languages[@]}"; do
  shoot "$language" ready
  shoot "$language" completed -r
done
