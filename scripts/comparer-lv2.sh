#!/usr/bin/env bash
# Renders one file through the built LV2 with the command-line hosts that
# know only control ports, lv2file (stereo plug-in) and lv2apply (mono
# plug-in), with the same settings as sorvelin-rendu, and compares each with
# the renderer's output (latency kept: --sans-alignement).
#   0  : every render within -100 dB of the renderer's
#   1  : a render is missing or differs (message on stderr)
#   77 : a tool is missing (scripts/installer-dependances.sh), nothing done
# Usage: comparer-lv2.sh [build folder] [input file, 48 kHz; default: a spoken sentence]
set -u
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$racine/build}" 2>/dev/null && pwd)" || { echo "comparer-lv2.sh : dossier de construction introuvable." >&2; exit 1; }
[ -f "$build/sorvelin.env" ] || { echo "comparer-lv2.sh : $build n'est pas configuré ; construire d'abord." >&2; exit 1; }
. "$build/sorvelin.env"
for outil in lv2file lv2apply espeak-ng /usr/bin/python3; do
    command -v "$outil" >/dev/null 2>&1 || { echo "comparer-lv2.sh : $outil absent (scripts/installer-dependances.sh)." >&2; exit 77; }
done
rendu="$build/sorvelin-rendu"
[ -x "$rendu" ] || { echo "comparer-lv2.sh : $rendu absent ; construire d'abord." >&2; exit 1; }

travail="$(mktemp -d)"
trap 'rm -rf "$travail"' EXIT
export LV2_PATH="$(dirname "$SORVELIN_LV2")"

# The input as 32-bit float WAV at 48 kHz, stereo and mono (the command-line
# hosts write their output in their input's format).
source_audio="${2:-}"
if [ -z "$source_audio" ]; then
    espeak-ng -v fr -w "$travail/parole.wav" \
        "Bonjour, voici un essai du correcteur de timbre, rendu par trois hôtes différents." || exit 1
    source_audio="$travail/parole.wav"
fi
/usr/bin/python3 - "$source_audio" "$travail" <<'FIN' || { echo "comparer-lv2.sh : entrée illisible." >&2; exit 1; }
import sys, wave, numpy as np
entree, dossier = sys.argv[1], sys.argv[2]
w = wave.open(entree)
taux, canaux, largeur = w.getframerate(), w.getnchannels(), w.getsampwidth()
brut = w.readframes(w.getnframes())
x = np.frombuffer(brut, dtype={1: np.uint8, 2: np.int16, 4: np.int32}[largeur]).astype(np.float64)
x = (x - 128) / 128 if largeur == 1 else x / float(2 ** (8 * largeur - 1))
x = x.reshape(-1, canaux).mean(axis=1)
n = int(len(x) * 48000 / taux)
x = np.interp(np.arange(n) * taux / 48000.0, np.arange(len(x)), x) * 0.7
def ecrire(chemin, donnees):
    donnees = np.ascontiguousarray(donnees, dtype='<f4')
    c = 1 if donnees.ndim == 1 else donnees.shape[1]
    corps = donnees.tobytes()
    fmt = (3).to_bytes(2, 'little') + c.to_bytes(2, 'little') + (48000).to_bytes(4, 'little') \
        + (48000 * 4 * c).to_bytes(4, 'little') + (4 * c).to_bytes(2, 'little') + (32).to_bytes(2, 'little')
    with open(chemin, 'wb') as f:
        f.write(b'RIFF' + (4 + 8 + len(fmt) + 8 + len(corps)).to_bytes(4, 'little') + b'WAVE')
        f.write(b'fmt ' + len(fmt).to_bytes(4, 'little') + fmt + b'data' + len(corps).to_bytes(4, 'little') + corps)
ecrire(dossier + '/stereo.wav', np.stack([x, 0.8 * x], axis=1))
ecrire(dossier + '/mono.wav', x)
FIN

# The same settings everywhere: one port per parameter for the hosts, one
# option per parameter for the renderer.
reglages=(resonances 80 equilibre 40 brillance 25 mode 1 profondeur 150 bas 120 haut 12000)
options=() lv2file_p=() lv2apply_c=()
for ((i = 0; i < ${#reglages[@]}; i += 2)); do
    id="${reglages[$i]}" v="${reglages[$((i + 1))]}"
    [ "$id" = mode ] && options+=(--mode "$([ "$v" = 1 ] && echo Instrument || echo Voix)") || options+=("--$id" "$v")
    lv2file_p+=(-p "$id:$v")
    lv2apply_c+=(-c "$id" "$v")
done

for canaux in stereo mono; do
    "$rendu" "$travail/$canaux.wav" "$travail/$canaux-rendu.wav" --sans-alignement --bloc 512 "${options[@]}" >/dev/null ||
        { echo "comparer-lv2.sh : sorvelin-rendu a échoué ($canaux)." >&2; exit 1; }
done
lv2file -b 512 "${lv2file_p[@]}" -i "$travail/stereo.wav" -o "$travail/stereo-lv2file.wav" "$SORVELIN_LV2URI" \
    >"$travail/lv2file.log" 2>&1 || { echo "comparer-lv2.sh : lv2file a échoué :" >&2; cat "$travail/lv2file.log" >&2; exit 1; }
lv2apply "${lv2apply_c[@]}" -i "$travail/mono.wav" -o "$travail/mono-lv2apply.wav" "$SORVELIN_LV2URI_MONO" \
    >"$travail/lv2apply.log" 2>&1 || { echo "comparer-lv2.sh : lv2apply a échoué :" >&2; cat "$travail/lv2apply.log" >&2; exit 1; }

/usr/bin/python3 - "$travail" <<'FIN'
import sys, numpy as np
dossier = sys.argv[1]
def lire(chemin):
    d = open(chemin, 'rb').read()
    i, fmt = 12, None
    while i + 8 <= len(d):
        cle, taille = d[i:i + 4], int.from_bytes(d[i + 4:i + 8], 'little')
        if cle == b'fmt ':
            fmt = d[i + 8:i + 8 + taille]
        if cle == b'data':
            canaux = int.from_bytes(fmt[2:4], 'little')
            return np.frombuffer(d[i + 8:i + 8 + taille], dtype='<f4').reshape(-1, canaux)
        i += 8 + taille + (taille & 1)
    raise SystemExit(chemin + ' : pas de données')
pire = -1e9
for hote, canaux in (('lv2file', 'stereo'), ('lv2apply', 'mono')):
    a, b = lire(f'{dossier}/{canaux}-rendu.wav'), lire(f'{dossier}/{canaux}-{hote}.wav')
    n = min(len(a), len(b))
    if n == 0 or abs(len(a) - len(b)) > 0:
        print(f'{hote} : {len(b)} échantillons, le rendu en a {len(a)}')
    ecart = 20 * np.log10(np.sqrt(np.mean((a[:n] - b[:n]) ** 2)) / np.sqrt(np.mean(a[:n] ** 2)) + 1e-30)
    print(f"{hote} ({canaux}) : écart au rendu {ecart:.1f} dB ({n} échantillons)")
    pire = max(pire, ecart)
sys.exit(0 if pire <= -100 else 1)
FIN
