#!/usr/bin/python3
"""Génère nom.svgpath : le mot « Sorvelin » en contours pleins.

Sortie : une seule chaîne de données de chemin SVG (le texte d'un attribut
« d »), commandes absolues M/L/C/Q/Z, nombres à deux décimales au plus.

Repère (unités de police) :
  - ligne de base à y = 0, y vers le BAS (comme juce::Path) ;
  - hauteur des capitales plates (H, E…) ramenée à exactement 750 unités,
    donc leur sommet est à y = -750 ; le S, rond, déborde un peu au-dessus ;
  - origine du premier glyphe à x = 0 ;
  - approche uniforme entre les lettres réglée pour que l'avance totale
    (somme des avances + crénage + 7 approches) vaille AVANCE_TOTALE.

Police : League Spartan Black (paquet Debian fonts-league-spartan),
SIL Open Font License 1.1 — voir LICENCES.md.

Le remplissage attendu est « non nul » (celui de juce::Path par défaut) :
le script vérifie que les contours imbriqués alternent de sens, pour que les
contre-formes du o, du e… restent des trous.

Usage : /usr/bin/python3 generer_nom.py [dossier_de_sortie]
"""

import os
import sys

from fontTools.pens.basePen import BasePen
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont

POLICE = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Black.otf"
TEXTE = "Sorvelin"
HAUTEUR_CAPITALES = 750.0
AVANCE_TOTALE = 5777.0


def nombre(v):
    """Nombre à 2 décimales au plus, sans zéros inutiles ni « -0 »."""
    t = "%.2f" % v
    t = t.rstrip("0").rstrip(".")
    return "0" if t in ("-0", "") else t


class Stylo(BasePen):
    """Stylo qui écrit du SVG en commandes absolues M/L/C/Q/Z seulement
    (le SVGPathPen de fontTools abrège en H/V, que l'on ne veut pas)."""

    def __init__(self):
        super().__init__(None)
        self.morceaux = []
        self.contours = []  # listes de points (courbes aplaties) pour les contrôles
        self._courant = None

    def _pt(self, p):
        return nombre(p[0]) + " " + nombre(p[1])

    def _moveTo(self, p):
        self.morceaux.append("M" + self._pt(p))
        self._courant = [p]
        self.contours.append(self._courant)

    def _lineTo(self, p):
        self.morceaux.append("L" + self._pt(p))
        self._courant.append(p)

    def _curveToOne(self, p1, p2, p3):
        self.morceaux.append("C" + " ".join(self._pt(p) for p in (p1, p2, p3)))
        p0 = self._getCurrentPoint()
        for i in range(1, 17):
            t = i / 16.0
            u = 1.0 - t
            self._courant.append(tuple(
                u * u * u * p0[k] + 3 * u * u * t * p1[k] + 3 * u * t * t * p2[k] + t * t * t * p3[k]
                for k in (0, 1)))

    def _qCurveToOne(self, p1, p2):
        self.morceaux.append("Q" + " ".join(self._pt(p) for p in (p1, p2)))
        p0 = self._getCurrentPoint()
        for i in range(1, 17):
            t = i / 16.0
            u = 1.0 - t
            self._courant.append(tuple(
                u * u * p0[k] + 2 * u * t * p1[k] + t * t * p2[k] for k in (0, 1)))

    def _closePath(self):
        self.morceaux.append("Z")

    def _endPath(self):
        raise ValueError("contour ouvert inattendu dans la police")

    def texte(self):
        return "".join(self.morceaux)


def crenage(police, gauche, droite):
    """Crénage horizontal (unités de police) de la paire, lu dans la table GPOS
    (lookups de la fonctionnalité « kern », paires simples et par classes)."""
    if "GPOS" not in police:
        return 0
    gpos = police["GPOS"].table
    index = set()
    for fr in gpos.FeatureList.FeatureRecord:
        if fr.FeatureTag == "kern":
            index.update(fr.Feature.LookupListIndex)
    total = 0
    for i in sorted(index):
        lookup = gpos.LookupList.Lookup[i]
        sous_tables = lookup.SubTable
        if lookup.LookupType == 9:  # extension
            sous_tables = [st.ExtSubTable for st in sous_tables]
        for st in sous_tables:
            if getattr(st, "LookupType", 2) != 2 or gauche not in st.Coverage.glyphs:
                continue
            valeur = None
            if st.Format == 1:
                jeu = st.PairSet[st.Coverage.glyphs.index(gauche)]
                for rec in jeu.PairValueRecord:
                    if rec.SecondGlyph == droite:
                        valeur = rec.Value1
                        break
                else:
                    continue
            else:
                c1 = st.ClassDef1.classDefs.get(gauche, 0)
                c2 = st.ClassDef2.classDefs.get(droite, 0)
                valeur = st.Class1Record[c1].Class2Record[c2].Value1
            if valeur is not None:
                total += getattr(valeur, "XAdvance", 0) or 0
            break  # la première sous-table qui couvre la paire décide
    return total


def aire(points):
    s = 0.0
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        s += x0 * y1 - x1 * y0
    return s / 2.0


def contient(points, p):
    x, y = p
    dedans = False
    for (x0, y0), (x1, y1) in zip(points, points[1:] + points[:1]):
        if (y0 > y) != (y1 > y):
            if x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
                dedans = not dedans
    return dedans


def verifier_sens(contours, lettre):
    """Sous la règle non nulle, un trou doit tourner en sens inverse du
    contour qui l'entoure : on vérifie que le sens alterne avec la profondeur
    d'imbrication (profondeur paire = plein, impaire = trou)."""
    sens_plein = None
    for i, c in enumerate(contours):
        if abs(aire(c)) < 1e-6:
            continue
        profondeur = sum(1 for j, d in enumerate(contours) if j != i and contient(d, c[0]))
        sens = aire(c) > 0
        attendu_plein = profondeur % 2 == 0
        if sens_plein is None:
            sens_plein = sens if attendu_plein else not sens
        if (sens == sens_plein) != attendu_plein:
            raise SystemExit("sens de contour incorrect dans « %s » (contour %d)" % (lettre, i))
    return sens_plein


def main():
    dossier = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    police = TTFont(POLICE)
    glyphes = police.getGlyphSet()
    cmap = police.getBestCmap()
    hmtx = police["hmtx"]

    # Hauteur de capitale réelle : celle annoncée par OS/2, recoupée avec le
    # sommet plat du H.
    cap = police["OS/2"].sCapHeight
    bp = BoundsPen(glyphes)
    glyphes[cmap[ord("H")]].draw(bp)
    if bp.bounds[3] != cap:
        raise SystemExit("sCapHeight (%s) différent du sommet du H (%s)" % (cap, bp.bounds[3]))
    echelle = HAUTEUR_CAPITALES / cap

    noms = [cmap[ord(c)] for c in TEXTE]
    avances = []
    for k, g in enumerate(noms):
        a = hmtx[g][0]
        if k + 1 < len(noms):
            a += crenage(police, g, noms[k + 1])
        avances.append(a * echelle)
    naturelle = sum(avances)
    # Approche ajoutée entre les lettres seulement (7 intervalles) : l'avance
    # totale reste ainsi proche de l'encre, ce qui facilite le centrage.
    approche = (AVANCE_TOTALE - naturelle) / (len(noms) - 1)

    stylo = Stylo()
    sens_plein = None
    origines = [sum(avances[:k]) + k * approche for k in range(len(noms))]
    for lettre, g, x in zip(TEXTE, noms, origines):
        debut = len(stylo.contours)
        glyphes[g].draw(TransformPen(stylo, (echelle, 0, 0, -echelle, x, 0)))
        s = verifier_sens(stylo.contours[debut:], lettre)
        if sens_plein is None:
            sens_plein = s
        elif s is not None and s != sens_plein:
            raise SystemExit("les lettres ne tournent pas toutes dans le même sens")
    total = origines[-1] + avances[-1]

    # Boîte englobante exacte des contours (courbes comprises), avant arrondi.
    bp = BoundsPen(None)
    for g, x in zip(noms, origines):
        glyphes[g].draw(TransformPen(bp, (echelle, 0, 0, -echelle, x, 0)))
    xmin, ymin, xmax, ymax = bp.bounds

    bs = BoundsPen(glyphes)
    glyphes[cmap[ord("S")]].draw(bs)
    depassement_s = (bs.bounds[3] - cap) * echelle
    if not 0 < depassement_s < 0.03 * HAUTEUR_CAPITALES:
        raise SystemExit("dépassement du S inattendu (%.2f) : mauvaise hauteur de capitale ?" % depassement_s)

    os.makedirs(dossier, exist_ok=True)
    with open(os.path.join(dossier, "nom.svgpath"), "w", encoding="ascii", newline="\n") as f:
        f.write(stylo.texte() + "\n")

    print("police        : %s (%s)" % (os.path.basename(POLICE), police["name"].getDebugName(5)))
    print("hauteur cap.  : %d unités police -> %.2f (échelle %.6f)" % (cap, HAUTEUR_CAPITALES, echelle))
    print("dépassement S : %.2f au-dessus de la capitale" % depassement_s)
    print("approche      : %.2f entre lettres (avance naturelle %.2f)" % (approche, naturelle))
    print("avance totale : %.2f" % total)
    print("boîte         : x %.2f .. %.2f, y %.2f .. %.2f" % (xmin, xmax, ymin, ymax))


if __name__ == "__main__":
    main()
