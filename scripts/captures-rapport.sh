#!/usr/bin/env bash
# Renders a small batch with Auto and a report (two voices from espeak-ng, one
# of them as FLAC, and a file that is not audio), then photographs the report
# in headless Chromium at desktop and phone width into
# <build>/artefacts/rapport/.
#   0  : the report and both pictures are there
#   1  : something failed (message on stderr)
#   77 : a tool is missing, nothing done
# Usage: captures-rapport.sh [build folder]
set -u
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$racine/build}" 2>/dev/null && pwd)" || { echo "captures-rapport.sh : dossier de construction introuvable." >&2; exit 1; }
rendu="$build/sorvelin-rendu"
sortie="$build/artefacts/rapport"
for outil in chromium espeak-ng; do
    if ! command -v "$outil" >/dev/null 2>&1; then
        echo "captures-rapport.sh : $outil absent (scripts/installer-dependances.sh --tests l'installe)." >&2
        exit 77
    fi
done
[ -x "$rendu" ] || { echo "captures-rapport.sh : $rendu absent ; construire d'abord." >&2; exit 1; }

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
espeak-ng -v fr -w "$travail/voix-off.wav" \
    "Bonjour et bienvenue. Dans cet épisode, nous parlons de la voix, de ses résonances et de la façon de les adoucir sans perdre la présence." || exit 1
espeak-ng -v fr+f3 -w "$travail/invitee.wav" \
    "Merci de me recevoir. Je travaille la prise de son depuis longtemps, et les sifflantes restent mon premier souci." || exit 1
# The guest's take as FLAC, through the renderer itself with neutral settings.
"$rendu" "$travail/invitee.wav" "$travail/invitee.flac" --resonances 0 --equilibre 0 --bits 16 >/dev/null || exit 1
rm "$travail/invitee.wav"
echo "pas du son" > "$travail/notes.mp3"

mkdir -p "$sortie"
rm -f "$sortie"/*
"$rendu" "$travail/voix-off.wav" "$travail/invitee.flac" "$travail/notes.mp3" --auto --nom-piste "Voix off" \
    --dossier-sortie "$travail/corriges" --format flac -j 2 --rapport "$sortie/rapport.html"
code=$?
[ "$code" -eq 1 ] || { echo "captures-rapport.sh : code $code, 1 attendu (notes.mp3 n'est pas du son)." >&2; exit 1; }
[ -s "$sortie/rapport.html" ] || { echo "captures-rapport.sh : pas de rapport." >&2; exit 1; }

for largeur in 1280 390; do
    timeout 120 chromium --headless --no-sandbox --disable-gpu --hide-scrollbars \
        --window-size="$largeur,3200" --screenshot="$sortie/rapport-$largeur.png" \
        "file://$sortie/rapport.html" >/dev/null 2>&1
    [ -s "$sortie/rapport-$largeur.png" ] || { echo "captures-rapport.sh : pas de capture à $largeur px." >&2; exit 1; }
done
echo "captures-rapport.sh : $sortie/rapport.html, rapport-1280.png, rapport-390.png"
