#!/usr/bin/env bash
# Renders a short demo clip through Sorvelin with the freshly built
# sorvelin-rendu: French speech made on the fly by espeak-ng, the corrected
# version and what the correction removes. Usage: demo.sh [build folder]
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$racine/build}"
rendu="$build/sorvelin-rendu"
dossier="$build/demo"

if [ ! -x "$rendu" ]; then
  echo "demo : $rendu introuvable ; construisez d'abord (scripts/construire.sh)." >&2
  exit 1
fi
if ! command -v espeak-ng >/dev/null 2>&1; then
  echo "demo : espeak-ng absent, pas de clip de démonstration (scripts/installer-dependances.sh l'installe)." >&2
  exit 0
fi

mkdir -p "$dossier"
entree="$dossier/demo-voix.wav"
corrige="$dossier/demo-voix-corrigee.wav"
retire="$dossier/demo-voix-retrait.wav"

espeak-ng -v fr -s 140 -p 45 -w "$entree" \
  "Bonjour. Voici Sorvelin, le correcteur de timbre. Écoutez les sifflantes et les résonances de cette voix, puis la version corrigée."

# Generous settings so that the difference is easy to hear.
"$rendu" "$entree" "$corrige" --resonances 80 --equilibre 60 --profondeur 150
"$rendu" "$entree" "$retire" --resonances 80 --equilibre 60 --profondeur 150 --retrait oui >/dev/null

echo
echo "Démonstration :"
echo "  entrée   : $entree"
echo "  corrigée : $corrige"
echo "  retiré   : $retire (ce que la correction enlève)"
