#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the updater needs.
# Idempotent: returns quickly when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools
  qt6-base-private-dev                   # the accessibility test switches Qt's platform accessibility on
  zlib1g-dev libusb-1.0-0-dev
  umockdev libumockdev0 libumockdev-dev  # the emulated USB bus (kx40t-usbemu and its tests)
  dpkg-dev                               # dpkg-shlibdeps for cpack -G DEB
  xvfb xauth x11-apps imagemagick tmux
  libgl1-mesa-dev
  clang libclang-rt-14-dev
  dbus-daemon python3-dbusmock           # logind and UPower played on a private bus in tests
  lintian desktop-file-utils appstream   # the package's validators (ctest label package)
  qt6-l10n-tools qt6-tools-dev           # lupdate and lrelease: the translations (qt_add_translations)
  qt6-translations-l10n                  # Qt's own texts (standard buttons) in the user's language
  fonts-noto-cjk openbox xdotool         # screenshots of the window in every language
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
