#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs the whole test suite
# (unit tests and host-level tests on the built VST3 and LV2 bundles) and a
# short run of the fuzz targets, then builds it again under AddressSanitizer
# and UndefinedBehaviorSanitizer and runs it once more.
# Usage: tester.sh [--sans-sanitizers]   (the second pass skipped)
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"

sanitizers=1
[ "${1:-}" = "--sans-sanitizers" ] && sanitizers=0

bash "$racine/scripts/installer-dependances.sh" --tests

# The editor and JUCE's hosting need a display: run under a virtual one.
lancer() {
  (cd "$1" && xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure --timeout 900)
}

bash "$racine/scripts/construire.sh" "$racine/build"
lancer "$racine/build"

# The fuzz targets, briefly (a minute in all), from a fixed seed.
echo
echo "=== Fuzzing court (scripts/fuzz.sh) ==="
bash "$racine/scripts/fuzz.sh" 20 -seed=1

if [ "$sanitizers" -eq 1 ]; then
  echo
  echo "=== Suite sous AddressSanitizer et UndefinedBehaviorSanitizer ==="
  bash "$racine/scripts/construire.sh" "$racine/build-asan" -DSORVELIN_ASAN=ON -DSORVELIN_BENCH=OFF
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
  export LSAN_OPTIONS="suppressions=$racine/tests/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  lancer "$racine/build-asan"
fi
