#!/usr/bin/env bash
# Configures and builds the whole tree (plug-in formats, tests, tools,
# benchmarks) in Release.
# Usage: construire.sh [build folder] [extra CMake options...]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
dossier="${1:-$racine/build}"
shift || true

# ccache keys on paths relative to the tree, so fresh clones share objects.
export CCACHE_BASEDIR="$racine"
export CCACHE_NOHASHDIR=1

generateur=()
command -v ninja >/dev/null 2>&1 && generateur=(-G Ninja)

cmake -S "$racine" -B "$dossier" "${generateur[@]}" -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build "$dossier" --parallel "$(nproc)"
