#!/usr/bin/env bash
# Installs everything needed to build Sorvelin, run its tests and its tools,
# from Debian's packages. Safe to run again: apt-get skips what is present.
set -euo pipefail

paquets=(
  build-essential cmake ninja-build ccache pkg-config
  juce-modules-source lv2-dev liblilv-dev lilv-utils lv2file lv2proc sordi
  libasound2-dev libjack-jackd2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev
  libxrandr-dev libxcursor-dev libgl-dev libjpeg-dev libpng-dev zlib1g-dev
  libgtest-dev googletest libebur128-dev libsndfile1-dev libcpp-httplib-dev libfftw3-dev
  xvfb xauth openbox xdotool wmctrl imagemagick espeak-ng
  python3-numpy python3-pil python3-fonttools fonts-league-spartan
  fonts-dejavu-core x11-utils jalv jackd2
)

# --tests: also Chromium, which the test suite drives headless (the
# dashboard's page) and scripts/captures-rapport.sh uses, and the pinned
# clang-format that the suite checks the tree's formatting with, and clang
# with its fuzzer runtime for the fuzz targets (scripts/fuzz.sh); --ardour: also
# Ardour 7, for scripts/verifier-ardour.sh (a check by hand, not part of the
# test suite).
for option in "$@"; do
  case "$option" in
    --tests) paquets+=(chromium clang-format-14 clang-14 libclang-rt-14-dev) ;;
    --ardour) paquets+=(ardour) ;;
  esac
done

sudo_si_besoin() {
  if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

manquants=()
for p in "${paquets[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || manquants+=("$p")
done

if [ "${#manquants[@]}" -gt 0 ]; then
  echo "Installation de : ${manquants[*]}"
  export DEBIAN_FRONTEND=noninteractive
  sudo_si_besoin apt-get update -qq
  sudo_si_besoin apt-get install -y -qq --no-install-recommends "${manquants[@]}"
fi
