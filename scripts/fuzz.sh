#!/usr/bin/env bash
# Builds the fuzz targets (tests/fuzz/) with clang, in a tree of their own,
# and runs each one over its corpus for the given time: the saved state, the
# link's frames and messages, the dashboard's requests. Fails if a target
# finds a fault; the input that found it is left in build-fuzz/trouvailles/
# (keep it under tests/fuzz/<target>/ once understood).
# Usage: fuzz.sh [seconds per target, 300 by default] [libFuzzer options...]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
duree="${1:-300}"
shift || true
dossier="$racine/build-fuzz"

# ccache keys on paths relative to the tree, so fresh clones share objects.
export CCACHE_BASEDIR="$racine"
export CCACHE_NOHASHDIR=1

generateur=()
command -v ninja >/dev/null 2>&1 && generateur=(-G Ninja)
cmake -S "$racine/tests/fuzz" -B "$dossier" "${generateur[@]}" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 >/dev/null
cmake --build "$dossier" --parallel "$(nproc)"

export ASAN_OPTIONS="abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echec=0
for cible in etat liaison tableau; do
  # What the runs learn stays in the build tree; the committed seeds and
  # past findings are read, never written.
  travail="$dossier/corpus/$cible"
  trouvailles="$dossier/trouvailles"
  journal="$dossier/$cible.log"
  mkdir -p "$travail" "$trouvailles"
  echo "=== fuzz-$cible : ${duree} s ==="
  if "$dossier/fuzz-$cible" -max_total_time="$duree" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$trouvailles/$cible-" "$@" "$travail" "$racine/tests/fuzz/$cible" >"$journal" 2>&1; then
    grep -E "^Done [0-9]+ runs" "$journal" || true
  else
    echo "fuzz-$cible : défaut trouvé (journal : $journal)"
    grep -E "ERROR|SUMMARY|runtime error|Test unit written" "$journal" | head -20 || true
    echec=1
  fi
done
exit "$echec"
