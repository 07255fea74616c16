#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite
# (unit tests and host-level tests on the built VST3 and LV2 bundles).
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="$racine/build"

bash "$racine/scripts/installer-dependances.sh"
bash "$racine/scripts/construire.sh" "$build"

# The editor and JUCE's hosting need a display: run under a virtual one.
cd "$build"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900
