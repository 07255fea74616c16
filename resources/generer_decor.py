#!/usr/bin/python3
"""Génère decorclair.jpg : le fond de la fenêtre du plug-in (1400 × 960).

Un dégradé brun-rouge sombre, plus sombre en haut et en bas, avec une lueur
rouge plus claire vers le haut du centre ; un faisceau d'une vingtaine de
fines lignes orange clair le traverse de gauche à droite : serrées et à plat
sur le premier tiers, elles ondulent ensuite comme des spectres lissés
superposés, en s'écartant un peu.

Tout est calculé (numpy + PIL), sans aucune source externe. Le résultat est
reproductible à l'octet près : graines fixes (random.Random et
numpy.random.RandomState, dont les suites sont figées), aucune entrée liée à
l'heure, JPEG de base (non progressif) à qualité et sous-échantillonnage fixes.

Usage : /usr/bin/python3 generer_decor.py [dossier_de_sortie]
"""

import math
import os
import random
import sys

import numpy as np
from PIL import Image, ImageFilter

LARGEUR, HAUTEUR = 1400, 960
NB_LIGNES = 20
QUALITE_JPEG = 90
GRAINE = 1729

# Couleurs (RVB, 0–255)
BORD = np.array([16.0, 6.0, 6.0])       # haut et bas de l'image
MILIEU = np.array([58.0, 17.0, 14.0])   # cœur du dégradé
LUEUR = np.array([56.0, 15.0, 10.0])    # ajoutée par la lueur (haut du centre)
LIGNE = np.array([255.0, 176.0, 112.0]) # orange clair des lignes


def lisse(t):
    t = np.clip(t, 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def fond():
    y = (np.arange(HAUTEUR) + 0.5) / HAUTEUR
    x = (np.arange(LARGEUR) + 0.5) / LARGEUR
    X, Y = np.meshgrid(x, y)

    # Profil vertical : sombre aux deux bords, maximum un peu au-dessus du
    # milieu (le bas s'assombrit plus vite que le haut).
    v = np.sin(np.pi * Y) ** 0.9
    v = v * (1.0 - 0.25 * np.clip((Y - 0.4) / 0.6, 0, 1))
    # Léger vignetage horizontal.
    h = 1.0 - 0.35 * ((X - 0.5) * 2.0) ** 2
    base = BORD + (MILIEU - BORD) * (v * h)[..., None]

    # Lueur elliptique vers le haut du centre.
    dx = (X - 0.52) / 0.34
    dy = (Y - 0.30) / 0.26
    g = np.exp(-(dx * dx + dy * dy))
    return base + LUEUR * g[..., None]


def courbes(alea):
    """Ordonnées (en pixels) des lignes, tableau NB_LIGNES × LARGEUR."""
    x = np.arange(LARGEUR) + 0.5
    u = x / LARGEUR
    # Entrée progressive des ondulations après le premier tiers.
    enveloppe = lisse((u - 0.30) / 0.22)

    # Forme commune : des bosses de largeurs variées, comme un spectre lissé
    # (négatif = vers le haut) ; les plus étroites vers la droite, comme les
    # aigus sur une échelle logarithmique.
    bosses = []
    for centre, largeur, hauteur in [(0.45, 0.070, -80.0), (0.55, 0.040, 35.0),
                                     (0.63, 0.045, -70.0), (0.69, 0.035, -110.0),
                                     (0.76, 0.030, 60.0), (0.82, 0.040, -45.0),
                                     (0.87, 0.022, -55.0), (0.92, 0.030, 50.0),
                                     (0.97, 0.025, -60.0)]:
        bosses.append((centre + alea.uniform(-0.008, 0.008),
                       largeur * alea.uniform(0.9, 1.1),
                       hauteur * alea.uniform(0.85, 1.15)))

    base_y = 0.64 * HAUTEUR
    lignes = []
    for i in range(NB_LIGNES):
        k = (i - (NB_LIGNES - 1) / 2.0) / ((NB_LIGNES - 1) / 2.0)  # -1 .. 1
        # Chaque ligne : même forme, amplitude et position un peu différentes.
        forme = np.zeros_like(u)
        for centre, largeur, hauteur in bosses:
            c = centre + alea.uniform(-0.008, 0.008)
            l = largeur * alea.uniform(0.85, 1.2)
            a = hauteur * (1.0 + 0.35 * k + alea.uniform(-0.25, 0.25))
            forme += a * np.exp(-((u - c) / l) ** 2)
        # Petite ondulation propre à la ligne.
        f = alea.uniform(9.0, 14.0)
        ph = alea.uniform(0.0, 2.0 * math.pi)
        forme += alea.uniform(3.0, 8.0) * np.sin(2.0 * math.pi * f * u + ph)
        # Écart entre lignes : serré à plat, plus large dans les vagues.
        ecart = k * (13.0 + 50.0 * enveloppe)
        lignes.append(base_y + ecart + enveloppe * forme)
    return np.array(lignes)


def tracer(alea, ys):
    """Couverture (0–1) des lignes, anticrénelée analytiquement : pour chaque
    colonne, distance verticale à la courbe ramenée à la normale."""
    couche = np.zeros((HAUTEUR, LARGEUR))
    py = np.arange(HAUTEUR)[:, None] + 0.5
    u = (np.arange(LARGEUR) + 0.5) / LARGEUR
    for y in ys:
        pente = np.gradient(y)
        epaisseur = alea.uniform(1.0, 1.7)
        alpha = alea.uniform(0.13, 0.30)
        # L'alpha varie doucement le long de la ligne, et s'efface aux bords.
        ph = alea.uniform(0.0, 2.0 * math.pi)
        le_long = alpha * (0.75 + 0.25 * np.sin(2.0 * math.pi * 1.3 * u + ph))
        le_long *= lisse(u / 0.06) * lisse((1.0 - u) / 0.04)
        d = np.abs(py - y[None, :]) / np.sqrt(1.0 + pente * pente)[None, :]
        cov = np.clip(epaisseur / 2.0 + 0.5 - d, 0.0, 1.0) * le_long[None, :]
        couche = 1.0 - (1.0 - couche) * (1.0 - cov)  # superposition des alphas
    return couche


def main():
    dossier = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    alea = random.Random(GRAINE)

    image = fond()
    ys = courbes(alea)
    couche = tracer(alea, ys)

    # Halo très discret autour du faisceau (flou gaussien de la couche).
    halo = Image.fromarray(np.clip(couche * 255.0, 0, 255).astype(np.uint8), "L")
    halo = np.asarray(halo.filter(ImageFilter.GaussianBlur(6)), dtype=np.float64) / 255.0
    image = image + LIGNE * (0.35 * halo)[..., None]

    a = couche[..., None]
    image = image * (1.0 - a) + LIGNE * a

    # Tramage très léger (graine fixe) contre les bandes du dégradé.
    bruit = np.random.RandomState(GRAINE).random_sample((HAUTEUR, LARGEUR, 1))
    image = np.floor(image + bruit)
    image = np.clip(image, 0, 255).astype(np.uint8)

    os.makedirs(dossier, exist_ok=True)
    Image.fromarray(image, "RGB").save(
        os.path.join(dossier, "decorclair.jpg"), "JPEG",
        quality=QUALITE_JPEG, optimize=False, progressive=False, subsampling=0)


if __name__ == "__main__":
    main()
