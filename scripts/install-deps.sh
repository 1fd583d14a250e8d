#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Installs only what is missing, so a second run costs nothing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config git
  qtbase5-dev libqt5charts5-dev libqt5svg5-dev qttools5-dev-tools
  libmodbus-dev libsodium-dev libfontconfig-dev
  socat xvfb xauth iproute2
  # The benchmarks that time windows on the X server.
  libxcb1-dev libxcb-damage0-dev libxcb-shm0-dev libxcb-xtest0-dev
  # Fonts in place of the Windows fonts the forms and style sheets name (see
  # docs/fonts.md): Carlito for Calibri, URW Gothic for Century Gothic, Liberation
  # for Times New Roman ("times"), Arial and Courier New, Open Sans for Segoe UI and
  # the Windows default font; Symbola draws the centred square of the phasor legends,
  # which none of the others holds.
  fonts-crosextra-carlito fonts-urw-base35 fonts-liberation2 fonts-open-sans fonts-symbola
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
