#!/usr/bin/env bash
# Ce que l'Auto choisit sur des prises typiques de chaque genre, pour fixer les
# préréglages d'usine : fabrique quatre prises par genre (voix parlée, voix
# chantée, podcast / voix off, guitare acoustique, instrument à vent, cordes),
# lance sorvelin-rendu --auto sur chacune, puis écrit une ligne par prise et,
# par genre, les médianes et le mode le plus fréquent.
# Usage : prereglages-auto.sh [chemin de sorvelin-rendu]   (défaut build/sorvelin-rendu)
# Les prises sont synthétiques (espeak-ng, et numpy pour le reste), avec des
# graines fixes : deux lancements donnent le même tableau.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
rendu="${1:-$racine/build/sorvelin-rendu}"

if [ ! -x "$rendu" ]; then
  echo "prereglages-auto : $rendu introuvable ; construisez d'abord (scripts/construire.sh)." >&2
  exit 1
fi
# Le python de Debian, celui qui voit python3-numpy.
python=""
for p in /usr/bin/python3 python3; do
  if "$p" -c "import numpy" 2>/dev/null; then python="$p"; break; fi
done
if [ -z "$python" ] || ! command -v espeak-ng >/dev/null 2>&1; then
  echo "prereglages-auto : il faut espeak-ng et python3-numpy (scripts/installer-dependances.sh les installe)." >&2
  exit 1
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# --- La parole : espeak-ng, plusieurs voix, hauteurs et débits ---------------
textes=(
  "Bonjour à toutes et à tous. Aujourd'hui, nous allons parler du jardin en hiver : comment protéger les plantes du froid, quand tailler les arbres fruitiers, et pourquoi il vaut mieux laisser les feuilles mortes au pied des haies. Ce sont des gestes simples, mais ils changent tout au printemps."
  "La gare était presque vide ce matin-là. Un homme attendait sur le quai, une valise à la main, en regardant l'horloge. Le train avait déjà vingt minutes de retard, et personne ne savait dire pourquoi. Il soupira, s'assit sur un banc et ouvrit son journal."
  "Pour installer le logiciel, téléchargez d'abord le fichier depuis le site, puis double-cliquez dessus et suivez les instructions à l'écran. Si un message d'erreur apparaît, vérifiez que votre système est à jour, redémarrez l'ordinateur et recommencez."
  "Chers auditeurs, merci d'être avec nous pour ce nouvel épisode. Cette semaine, notre invitée nous raconte son parcours : ses débuts dans une petite ville de province, ses premiers succès, ses doutes aussi, et ce qu'elle conseillerait aux jeunes qui veulent se lancer."
  "Au cœur de la forêt, chaque arbre abrite un monde à lui seul. Des milliers d'espèces y vivent, s'y nourrissent et s'y reproduisent, souvent sans jamais toucher le sol. Pendant des siècles, ces géants ont résisté à tout. Mais aujourd'hui, leur avenir se joue en quelques décennies."
  "Vous écoutez Les Chemins de traverse, l'émission qui prend le temps. Dans un instant, nous partirons à la rencontre d'un artisan qui fabrique encore des violons à la main, dans un atelier qu'il n'a pas quitté depuis quarante ans. Restez avec nous."
)
# genre, voix, hauteur (0..99), débit (mots par minute), texte
paroles=(
  "parlee fr       45 150 0"
  "parlee fr+f2    60 160 1"
  "parlee fr+m3    35 140 2"
  "parlee fr-be+f4 55 165 3"
  "podcast fr+m1   30 135 4"
  "podcast fr+f3   45 145 3"
  "podcast fr+m7   25 130 5"
  "podcast fr+f5   50 140 0"
)
n=0
for p in "${paroles[@]}"; do
  read -r genre voix hauteur debit texte <<<"$p"
  n=$((n + 1))
  espeak-ng -v "$voix" -p "$hauteur" -s "$debit" -w "$tmp/brut-$genre-$n.wav" "${textes[$texte]}"
done

# --- Synthèse des prises et bilan ---------------------------------------------
cat >"$tmp/prises.py" <<'PY'
import glob, json, os, sys, wave
import numpy as np

SR = 48000
PAS = 64  # pas des courbes de commande (hauteur, enveloppe), en échantillons


def ecrire(chemin, x):
    """WAV mono 24 bits à 48 kHz."""
    q = np.round(np.clip(x, -1.0, 1.0 - 2.0**-23) * 2.0**23).astype("<i4")
    with wave.open(chemin, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(3)
        w.setframerate(SR)
        w.writeframes(q.view(np.uint8).reshape(-1, 4)[:, :3].tobytes())


def lire16(chemin):
    with wave.open(chemin, "rb") as w:
        sr, c = w.getframerate(), w.getnchannels()
        x = np.frombuffer(w.readframes(w.getnframes()), "<i2") / 32768.0
    return x.reshape(-1, c).mean(axis=1), sr


def vers48k(x, sr):
    n, m = len(x), int(round(len(x) * SR / sr))
    X, Y = np.fft.rfft(x), np.zeros(m // 2 + 1, complex)
    k = min(len(X), len(Y))
    Y[:k] = X[:k]
    return np.fft.irfft(Y, m) * m / n


def filtrer(x, H, marge=0.5):
    """x passé par la réponse H(f), f en Hz, dans le domaine de Fourier."""
    n = len(x) + int(marge * SR)
    f = np.maximum(np.fft.rfftfreq(n, 1.0 / SR), 1.0)
    return np.fft.irfft(np.fft.rfft(x, n) * H(f), n)[: len(x)]


def modes(liste, direct):
    """Réponse d'une caisse : une part directe et des résonances (Hz, Q, gain)."""
    def H(f):
        h = np.full(f.shape, direct, complex)
        for F, Q, g in liste:
            r = f / F
            h += g * (1j * r / Q) / (1.0 - r * r + 1j * r / Q)
        return h
    return H


def salle(x, rng, rt60, mouille_db):
    """Une pièce : queue de bruit qui décroît, assombrie, à mouille_db sous le direct."""
    t = np.arange(int(rt60 * SR)) / SR
    ri = rng.standard_normal(len(t)) * np.exp(-6.91 * t / rt60)
    ri[: int(0.008 * SR)] = 0.0
    ri = filtrer(ri, lambda f: 1.0 / np.sqrt(1.0 + (f / 5000.0) ** 2))
    ri *= 10 ** (mouille_db / 20) / np.sqrt(np.sum(ri**2))
    m = len(x) + len(ri)
    return x + np.fft.irfft(np.fft.rfft(x, m) * np.fft.rfft(ri, m), m)[: len(x)]


def lent(rng, n, duree_s):
    """Bruit lent, d'écart type 1, qui varie en duree_s environ (au pas de commande)."""
    w = np.hanning(max(3, int(duree_s * SR / PAS)))
    v = np.convolve(rng.standard_normal(n + len(w)), w, "same")[: n]
    return v / (np.std(v) + 1e-12)


def finir(x, rng, bruit_dbfs):
    """Crête entre -6 et -1 dBFS, puis le bruit de fond (rose) de la prise."""
    x = x * 10 ** (rng.uniform(-6.0, -1.0) / 20) / np.max(np.abs(x))
    X = np.fft.rfft(rng.standard_normal(len(x)))
    b = np.fft.irfft(X / np.sqrt(np.maximum(np.fft.rfftfreq(len(x), 1.0 / SR), 20.0)), len(x))
    return x + b / np.std(b) * 10 ** (bruit_dbfs / 20)


# --- Lignes mélodiques -------------------------------------------------------

def melodie(rng, gamme, bas, haut, duree, tempo, valeurs, legato=1.02):
    """Marche dans une gamme (classes de hauteur) entre bas et haut (MIDI), par phrases
    de 4 à 8 notes séparées d'une respiration : liste (début s, durée s, midi, niveau)."""
    hauteurs = [m for m in range(bas, haut + 1) if m % 12 in gamme]
    i, t, notes = len(hauteurs) // 2, 0.3, []
    while t < duree - 0.8:
        for _ in range(rng.integers(4, 9)):
            i = int(np.clip(i + rng.choice([-3, -2, -1, -1, 0, 1, 1, 2, 3]), 0, len(hauteurs) - 1))
            d = rng.choice(valeurs) * 60.0 / tempo
            notes.append((t, d * legato, hauteurs[i], rng.uniform(0.6, 1.0)))
            t += d
            if t >= duree - 0.8:
                break
        t += rng.uniform(0.3, 0.7)
    return notes


def ligne(notes, duree, rng, glisse, attaque, relache, vib_hz, vib_cents, vib_delai):
    """Hauteur (Hz), enveloppe et vibrato (-1..1) au pas de commande."""
    nc = int(duree * SR / PAS) + 1
    t = np.arange(nc) * PAS / SR
    midi, env, depuis = np.full(nc, float(notes[0][2])), np.zeros(nc), np.full(nc, 10.0)
    for d, l, m, a in notes:
        i0 = int(d * SR / PAS)
        midi[i0:], depuis[i0:] = m, t[i0:] - d
        s = t[i0 : min(nc, int((d + l + relache) * SR / PAS) + 1)] - d
        e = a * np.minimum(1.0, s / attaque) * np.clip(1.0 - (s - l) / relache, 0.0, 1.0)
        env[i0 : i0 + len(s)] = np.maximum(env[i0 : i0 + len(s)], e)
    w = np.hanning(max(3, int(glisse * SR / PAS)))
    midi = np.convolve(np.pad(midi, len(w), mode="edge"), w / w.sum(), "same")[len(w) : -len(w)]
    phase = 2 * np.pi * np.cumsum(vib_hz * (1.0 + 0.05 * lent(rng, nc, 1.0))) * PAS / SR
    vib = np.sin(phase) * np.clip((depuis - vib_delai) / 0.3, 0.0, 1.0)
    midi = midi + vib * vib_cents / 100.0 + 0.04 * lent(rng, nc, 0.7)
    return 440.0 * 2 ** ((midi - 69.0) / 12.0), env, vib


def additif(rng, f0c, envc, niveau_db, fmax=20000.0):
    """Somme d'harmoniques ; niveau_db(k, fk) : le niveau de l'harmonique k (dB) à ses
    fréquences fk, au pas de commande."""
    n = (len(f0c) - 1) * PAS
    tc, ta = np.arange(len(f0c)) * PAS, np.arange(n)
    phi = 2 * np.pi * np.cumsum(np.interp(ta, tc, f0c)) / SR
    y = np.zeros(n)
    for k in range(1, int(fmax / f0c.min()) + 1):
        fk = k * f0c
        a = envc * 10 ** (niveau_db(k, fk) / 20) * np.clip((fmax - fk) / (0.1 * fmax), 0.0, 1.0)
        if a.max() > 1e-5:
            y += np.interp(ta, tc, a) * np.sin(k * phi + rng.uniform(0, 2 * np.pi))
    return y


# --- Les genres --------------------------------------------------------------

def parole(chemin, rng, podcast):
    x, sr = lire16(chemin)
    x = vers48k(x - x.mean(), sr)[: 20 * SR]
    # espeak-ng s'arrête à 11 kHz ; une vraie prise a de l'air au-dessus : la bande
    # 5,5–11 kHz est recopiée 5,5 kHz plus haut, 4 dB plus bas.
    n = len(x)
    X, f = np.fft.fft(x), np.fft.fftfreq(n, 1.0 / SR)
    bande = np.fft.ifft(np.where((f >= 5500) & (f < 11000), 2 * X, 0))
    air = np.real(bande * np.exp(2j * np.pi * 5500 * np.arange(n) / SR))
    x = x + 10 ** (-4 / 20) * filtrer(air, lambda f: 1.0 / np.sqrt(1.0 + (f / 15000.0) ** 4))
    if not podcast:
        return finir(salle(x, rng, rng.uniform(0.3, 0.5), rng.uniform(-20, -16)), rng, -68)
    # Micro de près (effet de proximité, présence), coupe-bas, puis compression.
    g = rng.uniform(4.0, 8.0)
    x = filtrer(x, lambda f: 10 ** ((g / (1 + (f / 150.0) ** 2) + 3 / (1 + ((f - 5000) / 2500.0) ** 2)) / 20)
                / np.sqrt(1.0 + (60.0 / f) ** 4))
    p = np.convolve(x * x, np.ones(480) / 480, "same")
    niv = 10 * np.log10(p + 1e-12)
    gain = -np.maximum(0.0, niv - np.median(niv[niv > niv.max() - 40])) * (1 - 1 / 4.0)
    w = np.hanning(1440)
    return finir(x * 10 ** (np.convolve(gain, w / w.sum(), "same") / 20), rng, -78)


VOYELLES = {  # F1..F5 d'une voix d'homme (Hz)
    "a": (700, 1200, 2550, 3400, 4200), "é": (420, 1900, 2500, 3400, 4200),
    "i": (290, 2200, 2950, 3500, 4200), "o": (460, 850, 2500, 3300, 4200),
    "ou": (320, 750, 2400, 3300, 4200), "è": (550, 1750, 2500, 3400, 4200),
}


def conduit_db(f, formants, largeurs):
    """Résonateurs en cascade (gain 1 à 0 Hz) : les cinq formants, puis, comme dans un
    tube, d'autres tous les 1050 Hz jusqu'à 40 kHz et, au-delà, leur somme approchée ;
    sans eux le haut du spectre s'effondrerait."""
    formants, largeurs = list(formants), list(largeurs)
    debut = np.max(formants[-1]) + 1050
    for j in range(int((40000 - debut) / 1050) + 1):
        formants.append(debut + 1050 * j)
        largeurs.append(300 + 40 * j)
    g = np.zeros_like(f)
    for F, B in zip(formants, largeurs):
        b = B / 2.0
        g += 20 * np.log10((F * F + b * b) / np.sqrt(((f - F) ** 2 + b * b) * ((f + F) ** 2 + b * b)))
    F0 = formants[-1] + 1050  # -ln(1 - x) ≈ x + x²/2 pour chacun des suivants, x = (f/F)²
    return g + 8.686 * (f * f / (1050 * F0) + f**4 / (6 * 1050 * F0**3))


def chant(rng, v):
    # bas, haut (MIDI), gamme, tempo, vibrato (Hz, cents), voix de femme, souffle (dB)
    bas, haut, gamme, tempo, vib_hz, vib_c, femme, souffle = [
        (48, 62, (0, 2, 4, 5, 7, 9, 11), 72, 5.5, 45, False, -32),
        (60, 76, (7, 9, 11, 0, 2, 4, 6), 84, 6.0, 55, True, -24),
        (52, 67, (9, 11, 0, 2, 4, 5, 7), 96, 5.8, 35, False, -30),
        (55, 70, (5, 7, 9, 10, 0, 2, 4), 66, 5.2, 40, True, -26),
    ][v]
    duree = rng.uniform(14.0, 18.0)
    notes = melodie(rng, gamme, bas, haut, duree, tempo, [0.5, 1, 1, 1.5, 2, 3])
    f0c, envc, _ = ligne(notes, duree, rng, 0.06, 0.05, 0.12, vib_hz, vib_c, 0.25)
    # Une voyelle par note ; les formants glissent de l'une à l'autre.
    echelle = np.array([1.17, 1.15, 1.12, 1.08, 1.06]) if femme else np.ones(5)
    F = np.zeros((5, len(f0c)))
    for i, (d, _, _, _) in enumerate(notes):
        F[:, int(d * SR / PAS) if i else 0 :] = (np.array(VOYELLES[rng.choice(list(VOYELLES))]) * echelle)[:, None]
    w = np.hanning(int(0.08 * SR / PAS))
    F = np.array([np.convolve(np.pad(r, len(w), mode="edge"), w / w.sum(), "same")[len(w) : -len(w)] for r in F])
    F[0] = np.maximum(F[0], 1.05 * f0c)  # une chanteuse accorde F1 sur ses notes hautes
    B = np.array([90, 110, 160, 200, 250] if femme else [70, 90, 130, 180, 220])
    source = lambda f: -6 * np.log2(np.maximum(f, 150) / 150) - 2 * np.log2(np.maximum(f, 3000) / 3000)
    y = additif(rng, f0c, envc, lambda k, fk: source(fk) + conduit_db(fk, F, B))
    # Le souffle : du bruit qui faiblit au-dessus de 2 kHz, à travers un conduit neutre,
    # et qui suit l'enveloppe.
    neutre = np.array([500, 1500, 2500, 3500, 4500]) * echelle
    b = filtrer(rng.standard_normal(len(y)),
                lambda f: 10 ** (conduit_db(f, neutre, B) / 20) / np.sqrt(1 + (f / 2000) ** 2))
    b *= np.interp(np.arange(len(y)), np.arange(len(envc)) * PAS, envc)
    y += b * np.std(y) / np.std(b) * 10 ** (souffle / 20)
    return finir(salle(y, rng, rng.uniform(0.6, 1.0), rng.uniform(-16, -12)), rng, -72)


def flute(rng, v):
    bas, haut, gamme, tempo = [
        (72, 91, (2, 4, 6, 7, 9, 11, 1), 100), (67, 86, (7, 9, 11, 0, 2, 4, 6), 80),
        (62, 81, (9, 11, 0, 2, 4, 5, 7), 70), (74, 93, (0, 2, 4, 5, 7, 9, 11), 112),
    ][v]
    duree = rng.uniform(14.0, 18.0)
    notes = melodie(rng, gamme, bas, haut, duree, tempo, [0.5, 0.5, 1, 1, 1.5, 2])
    f0c, envc, vib = ligne(notes, duree, rng, 0.03, 0.04, 0.08, 5.0, 10, 0.2)
    envc = envc * (1.0 + 0.12 * vib)  # le vibrato de la flûte est surtout d'intensité
    registre = np.clip(np.log2(f0c / 262.0) / 2.0, 0.0, 1.0)  # 0 en grave, 1 en aigu

    def niveau(k, fk):
        pente = 4.0 + 5.0 * registre  # dB par harmonique
        return -(k - 1) * pente + (k == 2) * 3.0 * (1 - registre) + (k - 1) * 0.8 * vib
    y = additif(rng, f0c, envc, niveau)
    # Le souffle, plus fort sur les attaques (coups de langue).
    n = len(y)
    attaques = np.zeros(len(envc))
    for d, _, _, a in notes:
        s = np.arange(len(envc)) * PAS / SR - d
        attaques += a * np.where(s >= 0, np.exp(-np.maximum(s, 0) / 0.025), 0.0)
    souffle = np.interp(np.arange(n), np.arange(len(envc)) * PAS, envc**0.7 + 2.0 * attaques)
    b = filtrer(rng.standard_normal(n), lambda f: 1.0 / (np.sqrt(1 + (400 / f) ** 4) * (1 + (f / 7000) ** 2)))
    y += b * souffle * np.std(y) / np.std(b * souffle) * 10 ** (rng.uniform(-28, -22) / 20)
    return finir(salle(y, rng, rng.uniform(0.7, 1.2), rng.uniform(-14, -10)), rng, -72)


def cordes(rng, v):
    # bas, haut (MIDI), gamme, tempo, échelle de la caisse (1 : violon)
    bas, haut, gamme, tempo, caisse = [
        (60, 88, (2, 4, 6, 7, 9, 11, 1), 76, 1.0), (55, 81, (7, 9, 10, 0, 2, 3, 6), 92, 1.03),
        (48, 76, (0, 2, 4, 5, 7, 9, 11), 70, 0.8), (36, 67, (2, 4, 5, 7, 9, 10, 1), 60, 0.45),
    ][v]
    duree = rng.uniform(14.0, 18.0)
    notes = melodie(rng, gamme, bas, haut, duree, tempo, [0.5, 1, 1, 1.5, 2, 3], legato=1.05)
    f0c, envc, _ = ligne(notes, duree, rng, 0.04, 0.09, 0.1, rng.uniform(5.5, 6.5), 20, 0.2)
    beta = rng.uniform(1 / 12, 1 / 8)   # point de contact de l'archet
    pression = rng.uniform(0.0, 1.5)   # dB par octave en moins quand l'archet appuie peu
    y = additif(rng, f0c, envc, lambda k, fk: 20 * np.log10(np.abs(np.sin(np.pi * k * beta)) / k + 0.02 / k)
                - pression * np.log2(k))
    b = filtrer(rng.standard_normal(len(y)), lambda f: 1.0 / np.sqrt(1 + (1000 / f) ** 2))
    b *= np.interp(np.arange(len(y)), np.arange(len(envc)) * PAS, envc)
    y += b * np.std(y) / np.std(b) * 10 ** (-32 / 20)
    # La caisse : les modes graves (air, table), une forêt de modes au-dessus et le
    # « bridge hill » vers 2,5 kHz ; tout glisse vers le grave pour l'alto et le violoncelle.
    liste = [(F * caisse, Q, g) for F, Q, g in
             [(275, 14, 1.0), (460, 20, 0.8), (540, 22, 1.3), (590, 20, 1.0), (700, 25, 0.7), (850, 25, 0.6)]]
    liste += [(rng.uniform(1000, 7000) * caisse, rng.uniform(20, 40), rng.uniform(0.2, 0.7)) for _ in range(25)]
    liste.append((2500 * np.sqrt(caisse), 1.5, 2.0))
    H = modes(liste, 0.2)
    y = filtrer(y, lambda f: H(f) / (1 + (f / (5000 * np.sqrt(caisse))) ** 2))
    return finir(salle(y, rng, rng.uniform(0.8, 1.4), rng.uniform(-14, -10)), rng, -72)


ACCORDS = {  # par corde, du mi grave au mi aigu (MIDI ; None : corde non jouée)
    "Mi m": [40, 47, 52, 55, 59, 64], "Do": [None, 48, 52, 55, 60, 64], "Sol": [43, 47, 50, 55, 59, 67],
    "Ré": [None, None, 50, 57, 62, 66], "La m": [None, 45, 52, 57, 60, 64], "Fa": [41, 48, 53, 57, 60, 65],
    "Mi": [40, 47, 52, 56, 59, 64],
}


def corde_pincee(rng, f, duree, clarte, force):
    """Karplus-Strong, calculé période par période."""
    s = 0.5 - 0.2 * clarte  # moins de pertes dans les aigus quand la corde est claire
    N = max(2, int(round(SR / f - s)))
    rho = 10 ** (-3.0 * N / (SR * 4.0 * (110.0 / f) ** 0.3))
    # La vitesse d'une corde tirée en triangle : un créneau (point d'attaque à 10–20 %
    # du chevalet), un peu de bruit, arrondi par le doigt ou le médiator.
    p = int(rng.uniform(0.1, 0.2) * N) + 1
    exc = np.where(np.arange(N) < p, 1.0, -p / (N - p)) + 0.1 * rng.uniform(-1, 1, N)
    w = 1 + int(round((1 - force) * 3 + (1 - clarte) * 2))
    exc = np.convolve(np.tile(exc, 3), np.ones(w) / w, "same")[N : 2 * N]
    y = np.zeros(int(duree * SR) + N + 1)
    y[1 : N + 1] = force * (exc - exc.mean())
    i = N + 1
    while i < len(y):
        j = min(i + N, len(y))
        y[i:j] = rho * ((1 - s) * y[i - N : j - N] + s * y[i - N - 1 : j - N - 1])
        i = j
    return y[1 : int(duree * SR) + 1]


def guitare(rng, v):
    suite, jeu, tempo = [
        (["Mi m", "Do", "Sol", "Ré"], "arpege", 90), (["Sol", "Ré", "Mi m", "Do"], "gratte", 100),
        (["La m", "Fa", "Do", "Mi"], "arpege", 76), (["Sol", "Do", "Ré", "Sol"], "melodie", 84),
    ][v]
    croche = 30.0 / tempo
    duree = rng.uniform(15.0, 18.0)
    clarte = rng.uniform(0.3, 1.0)
    coups, t, a = [], 0.2, 0  # (instant, corde, midi, force)
    while t < duree - 1.0:
        cordes = [(c, m) for c, m in enumerate(ACCORDS[suite[a % len(suite)]]) if m is not None]
        for pas in range(8):  # une mesure de huit croches par accord
            tt = t + pas * croche + rng.normal(0, 0.008)
            if jeu == "arpege":
                c, m = cordes[[0, 2, 3, 4, 5, 4, 3, 2][pas] % len(cordes)] if pas else cordes[0]
                coups.append((tt, c, m, rng.uniform(0.6, 1.0)))
            elif jeu == "gratte":
                if pas in (2, 6) or rng.random() < 0.8:
                    ordre = cordes if pas % 2 == 0 else cordes[::-1][: 4]
                    ecart = rng.uniform(0.008, 0.025)
                    f = rng.uniform(0.8, 1.0) if pas % 2 == 0 else rng.uniform(0.4, 0.7)
                    coups += [(tt + i * ecart, c, m, f * rng.uniform(0.85, 1.0)) for i, (c, m) in enumerate(ordre)]
            else:
                if pas in (0, 4):
                    coups.append((tt, cordes[0][0], cordes[0][1], rng.uniform(0.6, 0.8)))
                if rng.random() < 0.7:
                    c, m = cordes[-1 - rng.integers(0, 3)]
                    coups.append((tt + 0.01, c, m + int(rng.choice([0, 2, 3, 5])), rng.uniform(0.7, 1.0)))
        t += 8 * croche
        a += 1
    y = np.zeros(int(duree * SR))
    coups = sorted(c for c in coups if c[0] < duree - 0.5)
    for i, (tt, c, m, force) in enumerate(coups):
        suivant = next((u for u, cc, _, _ in coups[i + 1 :] if cc == c), duree)
        d = min(suivant, duree) - tt + 0.03
        s = corde_pincee(rng, 440.0 * 2 ** ((m - 69) / 12.0), d, clarte, force)
        s[-int(0.03 * SR):] *= np.linspace(1, 0, int(0.03 * SR))  # étouffée par le coup suivant
        # Le bruit du médiator ou de l'ongle sur la corde : quelques millisecondes.
        s[: int(0.004 * SR)] += force * 0.05 * rng.standard_normal(int(0.004 * SR)) * np.linspace(1, 0, int(0.004 * SR))
        i0 = int(tt * SR)
        y[i0 : i0 + len(s)] += s[: len(y) - i0]
    # La caisse : le mode d'air (~100 Hz), ceux de la table, des modes plus hauts.
    k = rng.uniform(0.95, 1.05)
    liste = [(F * k, Q, g) for F, Q, g in
             [(98, 12, 3.0), (195, 15, 2.5), (240, 18, 1.5), (390, 20, 1.2), (510, 20, 1.0), (680, 25, 0.8)]]
    liste += [(rng.uniform(800, 4000), rng.uniform(25, 40), rng.uniform(0.2, 0.5)) for _ in range(12)]
    H = modes(liste, 0.3)
    y = filtrer(y, lambda f: H(f) / np.sqrt(1 + (f / 8000) ** 2))
    return finir(salle(y, rng, rng.uniform(0.5, 0.9), rng.uniform(-16, -12)), rng, -72)


def fabriquer(dossier):
    """Écrit les prises dans dossier et leur liste (genre, fichier, nom de piste)."""
    liste = []
    for genre, nom, fabrique in [("chantee", "Chant", chant), ("guitare", "Guitare acoustique", guitare),
                                 ("vent", "Flute", flute), ("cordes", "Violon", cordes)]:
        for v in range(4):
            chemin = os.path.join(dossier, f"{genre}-{v + 1}.wav")
            ecrire(chemin, fabrique(np.random.default_rng(len(liste)), v))
            liste.append((genre, chemin, nom))
    for i, brut in enumerate(sorted(glob.glob(os.path.join(dossier, "brut-*.wav")))):
        genre = os.path.basename(brut).split("-")[1]
        chemin = os.path.join(dossier, f"{genre}-{sum(g == genre for g, _, _ in liste) + 1}.wav")
        ecrire(chemin, parole(brut, np.random.default_rng(77 + i), genre == "podcast"))
        liste.append((genre, chemin, "Voix off" if genre == "podcast" else "Voix"))
    ordre = ["parlee", "chantee", "podcast", "guitare", "vent", "cordes"]
    for genre, chemin, nom in sorted(liste, key=lambda l: (ordre.index(l[0]), l[1])):
        print(f"{genre}\t{chemin}\t{nom}")


GENRES = {"parlee": "voix parlée", "chantee": "voix chantée", "podcast": "podcast / voix off",
          "guitare": "guitare acoustique", "vent": "instrument à vent", "cordes": "cordes"}


def bilan(resultats):
    def mediane(v):
        return float(np.median(v)) if v else float("nan")

    def frequence(v):  # sur la grille des préréglages : entiers sous 1 kHz, pas de 10 Hz au-dessus
        return int(np.floor(v + 0.5)) if v < 1000 else int(np.floor(v / 10 + 0.5)) * 10

    par_genre = {}
    print(f"{'genre':20} {'prise':11} {'nom de piste':20} {'famille':15} {'mode':11} "
          f"{'réson.':>6} {'prof.':>6} {'bas':>6} {'haut':>6} {'durée':>6}")
    for l in open(resultats, encoding="utf-8"):
        genre, chemin, nom, brut = (l.rstrip("\n").split("\t") + [""])[:4]
        prise = os.path.basename(chemin)[:-4]
        try:
            r = json.loads(brut)
            r = r["rendus"][0] if "rendus" in r else r
            a = r["auto"]
        except (ValueError, KeyError, IndexError, TypeError):
            print(f"{GENRES[genre]:20} {prise:11} {nom:20} échec : sorvelin-rendu n'a pas rendu de résumé")
            continue
        if not a["reussi"]:
            print(f"{GENRES[genre]:20} {prise:11} {nom:20} échec de l'Auto : {a['message']}")
            continue
        v, d = a["valeurs"], a["diagnostic"]
        mode = "Instrument" if v["mode"] > 0.5 else "Voix"
        par_genre.setdefault(genre, []).append((mode, v))
        print(f"{GENRES[genre]:20} {prise:11} {nom:20} {d['famille']:15} {mode:11} {v['resonances']:6.0f} "
              f"{v['profondeur']:6.0f} {v['bas']:6.0f} {v['haut']:6.0f} {r['duree']:5.1f}s")
    print()
    print(f"{'genre':20} {'prises':>6} {'mode':17} {'réson.':>6} {'prof.':>6} {'bas':>6} {'haut':>6}   (médianes)")
    for genre, libelle in GENRES.items():
        prises = par_genre.get(genre, [])
        if not prises:
            print(f"{libelle:20} {0:6d} aucun Auto réussi")
            continue
        modes = [m for m, _ in prises]
        mode = max(sorted(set(modes)), key=modes.count)
        med = {c: mediane([v[c] for _, v in prises]) for c in ("resonances", "profondeur", "bas", "haut")}
        print(f"{libelle:20} {len(prises):6d} {mode + f' ({modes.count(mode)}/{len(modes)})':17} "
              f"{int(np.floor(med['resonances'] + 0.5)):6d} {int(np.floor(med['profondeur'] + 0.5)):6d} "
              f"{frequence(med['bas']):6d} {frequence(med['haut']):6d}")


if __name__ == "__main__":
    fabriquer(sys.argv[2]) if sys.argv[1] == "fabriquer" else bilan(sys.argv[2])
PY

"$python" "$tmp/prises.py" fabriquer "$tmp" >"$tmp/prises.tsv"

# --- L'Auto sur chaque prise --------------------------------------------------
while IFS=$'\t' read -r genre fichier nom; do
  json="$("$rendu" "$fichier" "$tmp/sortie.wav" --auto --json --nom-piste "$nom" 2>/dev/null | tail -n 1)" || true
  printf '%s\t%s\t%s\t%s\n' "$genre" "$fichier" "$nom" "$json" >>"$tmp/resultats.tsv"
done <"$tmp/prises.tsv"

"$python" "$tmp/prises.py" bilan "$tmp/resultats.tsv"
