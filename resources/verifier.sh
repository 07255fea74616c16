#!/usr/bin/env bash
# Régénère les ressources dans un dossier temporaire et les compare, octet par
# octet, aux fichiers du dépôt.
#   0  : identiques
#   1  : différentes (ou un générateur a échoué)
#   77 : outils absents, vérification sautée
set -u

ici="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
py=/usr/bin/python3
police=/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf

if [ ! -x "$py" ]; then
    echo "verifier.sh : $py absent, vérification sautée." >&2
    exit 77
fi
if ! "$py" -c 'import numpy, PIL, fontTools' 2>/dev/null; then
    echo "verifier.sh : python3-numpy, python3-pil ou python3-fonttools manquant, vérification sautée." >&2
    exit 77
fi
if [ ! -f "$police" ]; then
    echo "verifier.sh : police $police absente (paquet fonts-league-spartan), vérification sautée." >&2
    exit 77
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

if ! "$py" "$ici/generer_decor.py" "$tmp" >"$tmp/decor.log" 2>&1; then
    echo "verifier.sh : échec de generer_decor.py :" >&2
    cat "$tmp/decor.log" >&2
    exit 1
fi
if ! "$py" "$ici/generer_nom.py" "$tmp" >"$tmp/nom.log" 2>&1; then
    echo "verifier.sh : échec de generer_nom.py :" >&2
    cat "$tmp/nom.log" >&2
    exit 1
fi

statut=0
for f in decorclair.jpg nom.svgpath; do
    if [ ! -f "$ici/$f" ]; then
        echo "verifier.sh : resources/$f manque dans le dépôt." >&2
        statut=1
    elif ! cmp -s "$tmp/$f" "$ici/$f"; then
        echo "verifier.sh : resources/$f diffère de ce que produit son générateur" \
             "($(stat -c %s "$ici/$f") octets dans le dépôt, $(stat -c %s "$tmp/$f") régénérés)." >&2
        echo "  Relancer le générateur et valider le résultat, ou annuler la modification du générateur." >&2
        statut=1
    fi
done
[ "$statut" -eq 0 ] && echo "verifier.sh : ressources identiques à leurs générateurs."
exit "$statut"
