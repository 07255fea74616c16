#!/usr/bin/env bash
# Loads the built LV2 in a headless Ardour 7 (its Lua interpreter, on a JACK
# server with the dummy driver), as a user would, and checks what Ardour
# shows and what the plug-in keeps. Every port is found by its symbol in the
# bundle's Turtle; the settings checked are the eight parameters, and
# "freeWheeling" and "enabled" are the host's own switches.
#   a. a new session, one stereo track with the plug-in (its latency, its
#      factory presets listed): Ardour's controls (the input control ports)
#      read the plug-in's defaults and "enabled" reads 1, then the controls
#      and the ports read the values set here; after saving and opening the
#      session again, the same values, on the controls and in the plug-in's
#      own saved state;
#   b. an automation lane of "retrait" (a toggle) switching from 0 to 1 at
#      4 s: the lane's values, then the port's values while the transport
#      rolls over the switch (only 0 and 1, switching at 4 s), then the
#      plug-in's saved state;
#   c. a factory preset loaded by Ardour: the controls and the plug-in's state
#      hold its values, read from the bundle's Turtle;
#   d. tests/lv2/session-ardour-ancienne, a session saved with an earlier build
#      (parameters as LV2 properties, no control ports; its free-wheeling and
#      bypass switches at the same indices as now): the plug-in is found, its
#      saved state (values and A/B memories) comes back unchanged, the
#      switches get their saved values, and once saved again Ardour's
#      controls are those of a new session ("haut" a plain control within its
#      range, its lane not a toggle's);
#   e. in the session of a., a mono track with the mono plug-in: one input,
#      one output, its latency and defaults, found again after reopening;
#   f. the build folder's sorvelin-controleur (on ports of its own, which
#      these Ardour runs alone look for) sets "resonances" of an instance
#      whose window is closed: what Ardour's control and the port then show,
#      and the plug-in's saved state.
#   g. the built VST3 and its factory preset files where the install command
#      puts them (~/.vst3, ~/.vst3/presets/Quendal/Sorvelin): Ardour lists
#      every preset under its file's name. None is loaded: Ardour 7.3 hangs
#      loading any .vstpreset of a plug-in built with this framework, its own
#      saved ones included (it holds the plug-in's processing lock while it
#      gives it the state, and waits for that lock again when the plug-in's
#      controller, as the framework's wrapper always does, asks it to read
#      the parameters back).
# Each check prints one line, "ok" or "ÉCHEC"; "info" lines tell what Ardour
# showed.
#   0  : every check passed
#   1  : a check failed (its "ÉCHEC" line), or Ardour did not run as expected
#   77 : a tool is missing (scripts/installer-dependances.sh --ardour), nothing done
# Usage: verifier-ardour.sh [build folder]
#
# What to expect from Ardour 7: its controls are the ports, and follow what
# Ardour sets and the values the plug-in's window writes back. A session
# saved with an earlier build has no port values for the parameters: Ardour
# sets the ports' defaults, then restores the plug-in's state, which the
# plug-in keeps; the controls show the defaults until the plug-in's window is
# opened once. What the plug-in changes itself while its window is closed
# (the controller, here) is in its state, not on Ardour's controls: LV2 gives
# a plug-in no way to tell the host its values without a window.
set -u
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$racine/build}" 2>/dev/null && pwd)" || { echo "verifier-ardour.sh : dossier de construction introuvable." >&2; exit 1; }
if [ ! -f "$build/sorvelin.env" ]; then
    echo "verifier-ardour.sh : $build n'est pas configuré (sorvelin.env absent) ; construire d'abord." >&2
    exit 1
fi
. "$build/sorvelin.env"
for outil in ardour7-lua jackd jack_wait python3 mkfifo timeout; do
    if ! command -v "$outil" >/dev/null 2>&1; then
        echo "verifier-ardour.sh : $outil absent (scripts/installer-dependances.sh --ardour)." >&2
        exit 77
    fi
done
[ -f "$SORVELIN_LV2/manifest.ttl" ] || { echo "verifier-ardour.sh : pas de bundle LV2 dans $SORVELIN_LV2." >&2; exit 1; }
for binaire in $(sed -n 's/.*lv2:binary <\([^>]*\)>.*/\1/p' "$SORVELIN_LV2/manifest.ttl" | sort -u); do
    [ -f "$SORVELIN_LV2/$binaire" ] || { echo "verifier-ardour.sh : $SORVELIN_LV2/$binaire absent (construction inachevée ?)." >&2; exit 1; }
done
[ -x "$build/sorvelin-controleur" ] || { echo "verifier-ardour.sh : $build/sorvelin-controleur absent (construction inachevée ?)." >&2; exit 1; }
ancienne="$racine/tests/lv2/session-ardour-ancienne"
[ -f "$ancienne/ancienne.ardour" ] || { echo "verifier-ardour.sh : session ancienne absente ($ancienne)." >&2; exit 1; }

# The plug-in's parameters and the host's switches, by port symbol.
parametres="resonances equilibre brillance retrait mode profondeur bas haut"
interrupteurs="freeWheeling enabled"

debut=$(date +%s)
travail="$(mktemp -d)"
jack="" controleur="" ardour=""
finir() {
    local pid
    for pid in $ardour $controleur $jack; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$travail"
}
trap finir EXIT
# Runs a command every 0.1 s until it succeeds, for at most that many seconds.
attendre() { # seconds command...
    local fin=$(($(date +%s%N) + $1 * 1000000000))
    shift
    until "$@"; do
        [ "$(date +%s%N)" -lt "$fin" ] || return 1
        sleep 0.1
    done
}

# Ardour reads and writes its settings under HOME: give it an empty one, and
# only the built bundle on its LV2 path.
export HOME="$travail/maison" LV2_PATH="$(dirname "$SORVELIN_LV2")"
export JACK_DEFAULT_SERVER="sorvelin-ardour-$$"
mkdir -p "$HOME"
periode=512 # samples a cycle
jackd --no-realtime -d dummy -r 48000 -p $periode >"$travail/jackd.log" 2>&1 &
jack=$!
if ! jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 >/dev/null 2>&1; then
    echo "verifier-ardour.sh : le serveur JACK n'a pas démarré ; journal :" >&2
    tail -n 20 "$travail/jackd.log" >&2
    exit 1
fi

# What the plug-in's Turtle says (ports, defaults, factory presets), the
# state a session keeps for it (the framework's base-64 text of an XML
# blob), Ardour's own controls and port values in a session file, and what
# the controller printed.
cat >"$travail/aide.py" <<'FIN'
import json, random, re, socket, sys
import xml.etree.ElementTree as ET

def blocs(texte):
    """The outermost [ ... ] of a Turtle statement (quotes skipped)."""
    res, prof, debut, guillemets = [], 0, 0, False
    for i, c in enumerate(texte):
        if c == '"':
            guillemets = not guillemets
        elif guillemets:
            continue
        elif c == '[':
            if prof == 0:
                debut = i + 1
            prof += 1
        elif c == ']':
            prof -= 1
            if prof == 0:
                res.append(texte[debut:i])
    return res

def enonces(chemin):
    """Top-level statements: each starts with a <subject> at a line's start."""
    texte = open(chemin, encoding="utf-8").read()
    return [e for e in re.split(r"\n(?=<)", texte) if e.startswith("<")]

def nombre(motif, texte):
    m = re.search(motif + r"\s+(-?[0-9.]+(?:[eE][-+]?[0-9]+)?)", texte)
    return float(m.group(1)) if m else None

def dire(ok, texte):
    print(("ok    " if ok else "ÉCHEC ") + " " + texte)
    return ok

def ports_turtle(bundle, uri):
    """Every port of the plug-in, as its Turtle has it, in index order."""
    ports = []
    for e in enonces(bundle + "/sorvelin.ttl"):
        if e.startswith("<%s>" % uri) and "lv2:Plugin" in e:
            for b in blocs(e):
                if "lv2:index" not in b:
                    continue
                designation = re.search(r"lv2:designation\s+([^\s;,]+)", b)
                ports.append({"indice": int(nombre("lv2:index", b)),
                              "symbole": re.search(r'lv2:symbol\s+"([^"]*)"', b).group(1),
                              "entree": "lv2:InputPort" in b,
                              "controle": "lv2:ControlPort" in b,
                              "defaut": nombre("lv2:default", b),
                              "minimum": nombre("lv2:minimum", b),
                              "maximum": nombre("lv2:maximum", b),
                              "designation": designation.group(1) if designation else None,
                              "bascule": "lv2:toggled" in b,
                              "latence": "lv2:reportsLatency" in b})
    return sorted(ports, key=lambda p: p["indice"])

def variante(bundle, uri, parametres, interrupteurs, quoi, nom, en_plus=()):
    """The ports the checks use, found by symbol, and whether each is what it should be.
    `en_plus`: input control ports this plug-in has beyond the eight, which the
    checks leave at their defaults ("stereo", on the stereo plug-in only)."""
    ports = ports_turtle(bundle, uri)
    par_symbole = {p["symbole"]: p for p in ports}
    print("info   %s ports du Turtle du plug-in %s (%s) : %s" % (quoi, nom, uri, ", ".join("%d %s" % (p["indice"], p["symbole"]) for p in ports)))
    ecarts = []
    if [p["indice"] for p in ports] != list(range(len(ports))) or len(par_symbole) != len(ports):
        ecarts.append("indices ou symboles en double ou manquants")
    # Each switch is designated by its symbol's name in LV2's own terms.
    attendus = {s: (None, False) for s in list(parametres) + list(en_plus)}
    attendus.update({s: ("lv2:" + s, True) for s in interrupteurs})
    for s, (designation, bascule) in attendus.items():
        p = par_symbole.get(s)
        if p is None:
            ecarts.append("pas de port « %s »" % s)
        elif not (p["entree"] and p["controle"]) or p["designation"] != designation or (bascule and not p["bascule"]):
            ecarts.append("« %s » n'est pas un port de commande en entrée%s" % (s, " (%s, bascule)" % designation if designation else ""))
    if "enabled" in par_symbole and par_symbole["enabled"]["defaut"] != 1.0:
        ecarts.append("« enabled » ne vaut pas 1 par défaut")
    autres = [p["symbole"] for p in ports if p["entree"] and p["controle"] and p["symbole"] not in attendus]
    if autres:
        ecarts.append("ports de commande en entrée inattendus : " + ", ".join(autres))
    if not any(p["latence"] and not p["entree"] and p["controle"] for p in ports):
        ecarts.append("pas de port de latence")
    dire(not ecarts, "%s Turtle du plug-in %s : les huit paramètres, %s%s trouvés par symbole%s" % (
        quoi, nom, "".join(s + ", " for s in en_plus), " et ".join(interrupteurs),
        (" ; " + ", ".join(ecarts)) if ecarts else ""))
    ordre = [p["symbole"] for p in ports if p["symbole"] in parametres]
    return not ecarts, {"ports": par_symbole, "parametres": ordre, "interrupteurs": interrupteurs}

def attendus(bundle, uri, uri_mono, parametres, interrupteurs):
    ok_s, stereo = variante(bundle, uri, parametres, interrupteurs, "[a]", "stéréo", en_plus=["stereo"])
    ok_m, mono = variante(bundle, uri_mono, parametres, interrupteurs, "[e]", "mono")
    prereglages = []
    for e in enonces(bundle + "/prereglages.ttl"):
        if "pset:Preset" in e and ("lv2:appliesTo <%s>" % uri) in e:
            valeurs = {}
            for b in blocs(e):
                valeurs[re.search(r'lv2:symbol\s+"([^"]*)"', b).group(1)] = nombre("pset:value", b)
            prereglages.append({"nom": re.search(r'rdfs:label\s+"([^"]*)"', e).group(1), "valeurs": valeurs})
    ok = dire(len(prereglages) > 0, "[c] préréglages d'usine du Turtle : %d" % len(prereglages)) and ok_s and ok_m
    return ok, {"stereo": stereo, "mono": mono, "prereglages": prereglages}

def lua(valeur):
    if isinstance(valeur, dict):
        return "{" + ", ".join("[%s] = %s" % (lua(k), lua(v)) for k, v in valeur.items()) + "}"
    if isinstance(valeur, list):
        return "{" + ", ".join(lua(v) for v in valeur) + "}"
    if isinstance(valeur, bool):
        return "true" if valeur else "false"
    if isinstance(valeur, str):
        return '"' + valeur.replace("\\", "\\\\").replace('"', '\\"') + '"'
    return "nil" if valeur is None else repr(valeur)

ALPHABET = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"

def base64_juce(texte):
    """MemoryBlock::toBase64Encoding: "<byte count>.<chars>", 6 bits a char, least significant first."""
    compte, _, caracteres = texte.partition(".")
    octets, bit = bytearray(int(compte)), 0
    for c in caracteres:
        v = ALPHABET.index(c)
        for k in range(6):
            if v >> k & 1 and bit // 8 < len(octets):
                octets[bit // 8] |= 1 << (bit % 8)
            bit += 1
    return bytes(octets)

def processeur(dossier, instantane, piste):
    racine = ET.parse("%s/%s.ardour" % (dossier, instantane)).getroot()
    for route in racine.iter("Route"):
        if route.get("name") == piste:
            for p in route.iter("Processor"):
                if p.get("type") == "lv2":
                    return p
    sys.exit("aucun plug-in LV2 sur la piste %s de %s/%s.ardour" % (piste, dossier, instantane))

def etat(dossier, instantane, piste):
    """The plug-in's saved state: its root's attributes (the A/B memories) and its PARAM values."""
    p = processeur(dossier, instantane, piste)
    chemin = "%s/plugins/%s/%s/state.ttl" % (dossier, p.get("id"), p.find("lv2").get("state-dir"))
    texte = re.search(r'StateString>\s+"([^"]*)"', open(chemin, encoding="utf-8").read()).group(1)
    octets = base64_juce(texte)
    if octets[:4] != b"VC2!":
        sys.exit("%s : état inattendu (pas de XML du cadre)" % chemin)
    taille = int.from_bytes(octets[4:8], "little")
    xml = ET.fromstring(octets[8:8 + taille].rstrip(b"\0"))
    return dict(xml.attrib), {e.get("id"): float(e.get("value")) for e in xml.iter("PARAM")}

def ports_session(dossier, instantane, piste):
    """The port values Ardour saved for the plug-in, by symbol."""
    lv2 = processeur(dossier, instantane, piste).find("lv2")
    return {e.get("symbol"): float(e.get("value")) for e in lv2.findall("Port")}

def proche(a, b):
    return a is not None and b is not None and abs(a - b) <= 1e-3 * max(1.0, abs(b))

def texte_attributs(attributs):
    return " ".join('%s="%s"' % kv for kv in sorted(attributs.items())) or "(aucune)"

def texte_valeurs(valeurs):
    return ", ".join("%s %g" % (k, v) for k, v in valeurs.items())

def commande_etat(args):
    # etat DOSSIER INSTANTANE PISTE QUOI [--attendus JSON --prereglage NOM] [sym=val ...] [--comme DOSSIER INSTANTANE PISTE]
    dossier, instantane, piste, quoi = args[:4]
    attendu, memoires, reste = {}, None, args[4:]
    while reste:
        if reste[0] == "--prereglage":
            donnees = json.load(open(reste[1], encoding="utf-8"))
            attendu.update(next(p["valeurs"] for p in donnees["prereglages"] if p["nom"] == reste[2]))
            reste = reste[3:]
        elif reste[0] == "--comme":
            memoires, valeurs = etat(*reste[1:4])
            print("info   %s : état de référence (%s/%s.ardour) : %s ; mémoires %s" % (
                quoi, reste[1], reste[2], texte_valeurs(valeurs), texte_attributs(memoires)))
            attendu.update(valeurs)
            reste = reste[4:]
        else:
            symbole, _, valeur = reste[0].partition("=")
            attendu[symbole] = float(valeur)
            reste = reste[1:]
    attributs, valeurs = etat(dossier, instantane, piste)
    print("info   %s : état du plug-in : %s" % (quoi, texte_valeurs(valeurs)))
    ecarts = ["%s %s (attendu %g)" % (k, "absent" if valeurs.get(k) is None else "%g" % valeurs[k], v)
              for k, v in attendu.items() if not proche(valeurs.get(k), v)]
    ok = dire(not ecarts, "%s : l'état enregistré par le plug-in tient les valeurs attendues%s" % (quoi, (" ; écarts : " + ", ".join(ecarts)) if ecarts else ""))
    if memoires is not None:
        ok = dire(attributs == memoires, "%s : mémoires A/B de l'état%s" % (
            quoi, " identiques" if attributs == memoires else " : %s au lieu de %s" % (texte_attributs(attributs), texte_attributs(memoires)))) and ok
    return ok

def commande_ports(args):
    # ports DOSSIER INSTANTANE PISTE QUOI: what the session keeps on the ports and controls
    dossier, instantane, piste, quoi = args
    vus = controles(dossier, instantane, piste)
    print("info   %s la session garde aux ports : %s ; aux commandes : %s" % (
        quoi, texte_valeurs(ports_session(dossier, instantane, piste)),
        ", ".join("%s %s" % (s, c["valeur"]) for s, c in vus.items())))
    return True

def controles(dossier, instantane, piste):
    """Ardour's own record of each port's control: its index, flags, value, and its lane's interpolation and time domain."""
    p, res = processeur(dossier, instantane, piste), {}
    listes = {a.get("automation-id"): a for a in p.iter("AutomationList")}
    for c in p.findall("Controllable"):
        if c.get("parameter") is not None:
            liste = listes.get("parameter-" + c.get("parameter"))
            res[c.get("symbol") or c.get("parameter")] = {
                "parametre": c.get("parameter"),
                "drapeaux": c.get("flags"),
                "interpolation": None if liste is None else liste.get("interpolation-style"),
                "temps": None if liste is None else liste.get("time-domain"),
                "valeur": c.get("value")}
    return res

def commande_controles(args):
    # controles DOSSIER INSTANTANE PISTE DOSSIER_REF INSTANTANE_REF PISTE_REF QUOI
    vus, reference, quoi = controles(*args[:3]), controles(*args[3:6]), args[6]
    ok = True
    for symbole, ref in reference.items():
        vu = vus.get(symbole)
        for cle in ("parametre", "drapeaux", "interpolation"):
            if vu is None or vu[cle] != ref[cle]:
                print("info   %s : commande %s : %s %s au lieu de %s (valeur %s, temps %s)" % (
                    quoi, symbole, cle, None if vu is None else repr(vu[cle]), repr(ref[cle]),
                    None if vu is None else vu["valeur"], None if vu is None else vu["temps"]))
                ok = False
    return dire(ok, "%s : les commandes d'Ardour (numéros, drapeaux, interpolation) sont celles d'une session nouvelle" % quoi)

def commande_ancienne(args):
    # ancienne DOSSIER INSTANTANE PISTE DOSSIER_REF INSTANTANE_REF PISTE_REF ATTENDUS_JSON QUOI
    dossier, instantane, piste = args[:3]
    reference, fichier, quoi = args[3:6], args[6], args[7]
    donnees = json.load(open(fichier, encoding="utf-8"))["stereo"]
    vus, ports = controles(dossier, instantane, piste), ports_session(dossier, instantane, piste)
    # "haut": a plain control within its range, whatever the earlier build left at its index.
    h, c = donnees["ports"]["haut"], vus.get("haut")
    if c is None:
        ok = dire(False, "%s : pas de commande « haut » dans la session" % quoi)
    else:
        ecarts, drapeaux = [], [d for d in (c["drapeaux"] or "").split(",") if d]
        valeur = float(c["valeur"]) if c["valeur"] is not None else None
        if "Toggle" in drapeaux:
            ecarts.append("à bascule")
        if valeur is None or not h["minimum"] <= valeur <= h["maximum"]:
            ecarts.append("valeur hors de sa plage")
        if c["interpolation"] in (None, "Discrete"):
            ecarts.append("piste d'automation discrète ou absente")
        if c["parametre"] != str(h["indice"]):
            ecarts.append("pas au port %d" % h["indice"])
        ok = dire(not ecarts, "%s : commande « haut » (port %s) : drapeaux %s, valeur %s (plage %g à %g), piste %s%s" % (
            quoi, c["parametre"], ",".join(drapeaux) or "aucun", c["valeur"], h["minimum"], h["maximum"], c["interpolation"],
            (" ; " + ", ".join(ecarts)) if ecarts else ""))
    # The host's switches: the values the session was saved with.
    ports_ref, vus_ref = ports_session(*reference), controles(*reference)
    for s in donnees["interrupteurs"]:
        enregistre = ports_ref.get(s)
        commande = vus.get(s, {}).get("valeur")
        bon = enregistre is not None and proche(ports.get(s), enregistre) and commande is not None and proche(float(commande), enregistre)
        ok = dire(bon, "%s : « %s » garde sa valeur enregistrée %s (commande %s de l'ancienne) : port %s, commande %s" % (
            quoi, s, "—" if enregistre is None else "%g" % enregistre, vus_ref.get(s, {}).get("valeur"),
            "absent" if ports.get(s) is None else "%g" % ports[s], commande)) and ok
    return ok

def commande_enregistres(args):
    # enregistres DOSSIER INSTANTANE PISTE FICHIER_LUA: the session's port values, for the Lua
    open(args[3], "w", encoding="utf-8").write("enregistres = " + lua(ports_session(*args[:3])) + "\n")
    return True

def commande_annonce(args):
    # annonce JOURNAL PARAMETRE BRUT: the plug-in told the controller that value after "Envoyé à"
    lignes = open(args[0], encoding="utf-8").read().splitlines()
    depuis = max((i for i, l in enumerate(lignes) if "Envoyé à " in l), default=None)
    if depuis is None:
        return False
    # The controller prints what a snapshot changes: "… paramètres : resonances 73 → 20, …".
    for l in lignes[depuis + 1:]:
        if " paramètres : " in l:
            for partie in l.split(" paramètres : ", 1)[1].split(", "):
                m = re.match(r"(\S+) .*→ (-?[0-9]+(?:,[0-9]+)?)", partie)
                if m and m.group(1) == args[1] and proche(float(m.group(2).replace(",", ".")), float(args[2])):
                    return True
    return False

def ports_libres():
    """The first of six free consecutive ports of the loopback interface, at a random place."""
    for _ in range(200):
        premier = random.randint(20000, 59990)
        libres = True
        for port in range(premier, premier + 6):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                libres = False
            finally:
                s.close()
        if libres:
            return premier
    sys.exit("pas six ports libres")

if __name__ == "__main__":
    commande = sys.argv[1]
    if commande == "attendus":
        # attendus BUNDLE URI URI_MONO "PARAMETRES" "INTERRUPTEURS" JSON LUA
        ok, donnees = attendus(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5].split(), sys.argv[6].split())
        json.dump(donnees, open(sys.argv[7], "w", encoding="utf-8"), ensure_ascii=False)
        open(sys.argv[8], "w", encoding="utf-8").write("attendus = " + lua(donnees) + "\n")
        sys.exit(0 if ok else 3)
    if commande == "ports-libres":
        print(ports_libres())
        sys.exit(0)
    fonctions = {"etat": commande_etat, "controles": commande_controles, "ancienne": commande_ancienne,
                 "ports": commande_ports, "enregistres": commande_enregistres, "annonce": commande_annonce}
    sys.exit(0 if fonctions[commande](sys.argv[2:]) else 3)
FIN

echecs=0
aide() { # the helper's checks, counted as the Lua ones
    python3 "$travail/aide.py" "$@" >"$travail/aide.log" 2>&1
    local rc=$?
    cat "$travail/aide.log"
    if [ $rc -ne 0 ] && ! grep -q '^ÉCHEC ' "$travail/aide.log"; then
        echo "ÉCHEC  lecture impossible ($*)"
        echecs=$((echecs + 1))
    fi
    echecs=$((echecs + $(grep -c '^ÉCHEC ' "$travail/aide.log")))
    return $rc
}
aide attendus "$SORVELIN_LV2" "$SORVELIN_LV2URI" "$SORVELIN_LV2URI_MONO" "$parametres" "$interrupteurs" \
    "$travail/attendus.json" "$travail/attendus.lua" || exit 1

# The instances look for the controller from QUENDAL_PORT_ESSAI: six free
# ports at a random place, so that no instance of these Ardour runs reaches
# a controller running on the machine, and the instance of f. finds the
# controller started there.
QUENDAL_PORT_ESSAI="$(python3 "$travail/aide.py" ports-libres)" || exit 1
export QUENDAL_PORT_ESSAI

# The values set in the new session, the preset loaded after reopening it,
# and what the controller sets in f.
reglages="resonances=73 equilibre=41 brillance=-12 mode=1 profondeur=150 bas=180 haut=12000"
prereglage="Voix chantée"
bascule=4 # seconds: "retrait" goes from 0 to 1 there
avant_controleur=73 controleur_regle=20 # "resonances": Ardour's value, then the controller's

# The Lua below prints "ok ...", "ÉCHEC ..." and "info ..." lines, then
# "fin <script>" once it ran to its end; anything else is Ardour's own log.
commun='
AudioEngine:set_backend("JACK", "", "")
assert(AudioEngine:start(false) == 0, "moteur audio")
dofile("'"$travail"'/attendus.lua")
local S, M = attendus.stereo, attendus.mono
local function dire(ok, texte) print((ok and "ok    " or "ÉCHEC ") .. " " .. texte) return ok end
local function info(texte) print("info   " .. texte) end
local function proche(a, b) return a ~= nil and b ~= nil and math.abs(a - b) <= 1e-3 * math.max(1, math.abs(b)) end
-- Waits for a condition, 10 ms at a time, for at most that many seconds.
local function attendre(condition, secondes)
  for _ = 1, math.ceil(secondes * 100) do
    if condition() then return true end
    ARDOUR.LuaAPI.usleep(10000)
  end
  return condition()
end
-- Until the engine has run that many more cycles (the plug-in runs in each).
local function cycles(n)
  local depart = AudioEngine:processed_samples()
  return attendre(function() return AudioEngine:processed_samples() >= depart + n * '"$periode"' end, 5)
end
-- The index of a port of the variant v, from the Turtle, by its symbol.
local function indice(v, symbole)
  local port = v.ports[symbole]
  assert(port, "pas de port " .. symbole .. " dans le Turtle")
  return port.indice
end
-- Ardour'"'"'s control of an input port: PluginAutomation, keyed by the port index.
local function commande(pi, v, symbole)
  return pi:to_automatable():automation_control(Evoral.Parameter(ARDOUR.AutomationType.PluginAutomation, 0, indice(v, symbole)), false)
end
-- What Ardour gives a port at each cycle. Its Lua API numbers the control
-- ports, outputs included, from 0: Ardour tells which port each number is.
local function lecteur(p, v)
  local pl, numeros = p:to_insert():plugin(0), {}
  for n = 0, pl:parameter_count() - 1 do
    local r = {pl:nth_parameter(n, true)}
    if r[2][2] then numeros[r[1]] = n end
  end
  return function(symbole)
    local n = numeros[indice(v, symbole)]
    assert(n, "Ardour ne numérote pas le port " .. symbole)
    local valeur = ARDOUR.LuaAPI.get_processor_param(p, n, true)
    return valeur
  end
end
-- A new track of `entrees` inputs with the plug-in of that URI first on it,
-- as a user adds one; the plug-in, nil (isnil) when Ardour has none.
local function piste_avec(s, nom, entrees, uri, genre)
  local t = s:new_audio_track(entrees, 2, nil, 1, nom, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
  local p = ARDOUR.LuaAPI.new_plugin(s, uri, genre, "")
  if not p:isnil() then t:add_processor_by_index(p, 0, nil, true) end
  return p
end
-- The first plug-in of a track, if it is the one of that URI.
local function greffon(s, piste, uri)
  local r = s:route_by_name(piste)
  if r:isnil() then return nil end
  local p = r:nth_plugin(0)
  if p:isnil() or p:to_insert():plugin(0):get_info().unique_id ~= uri then return nil end
  return p, p:to_insert()
end
-- One line: what each parameter'"'"'s control shows, and which differ from `attendu`.
local function comparer(pi, v, attendu, quoi)
  local vus, ecarts = {}, {}
  for _, symbole in ipairs(v.parametres) do
    local x, a = commande(pi, v, symbole):get_value(), attendu[symbole]
    vus[#vus + 1] = string.format("%s %g", symbole, x)
    if a ~= nil and not proche(x, a) then ecarts[#ecarts + 1] = string.format("%s %g (attendu %g)", symbole, x, a) end
  end
  info(quoi .. " : " .. table.concat(vus, ", "))
  return dire(#ecarts == 0, quoi .. (#ecarts == 0 and " : valeurs attendues" or " : écarts : " .. table.concat(ecarts, ", ")))
end
-- The host'"'"'s switches: their controls and ports, against `attendu`.
local function interrupteurs(p, pi, v, attendu, quoi)
  local lire, vus, voulus, ecarts = lecteur(p, v), {}, {}, {}
  for _, symbole in ipairs(v.interrupteurs) do
    local c, x, a = commande(pi, v, symbole):get_value(), lire(symbole), attendu[symbole]
    vus[#vus + 1] = string.format("%s : commande %g, port %g", symbole, c, x)
    if a ~= nil then
      voulus[#voulus + 1] = string.format("%s %g", symbole, a)
      if not (proche(c, a) and proche(x, a)) then ecarts[#ecarts + 1] = symbole end
    end
  end
  return dire(#ecarts == 0, string.format("%s : %s (attendu %s)", quoi, table.concat(vus, " ; "), table.concat(voulus, ", ")))
end
-- The interpolation styles of an automation lane, by number.
local styles = {[0] = "Discrete", "Linear", "Curved", "Logarithmic", "Exponential"}
local function defauts(v)
  local d = {}
  for _, symbole in ipairs(v.parametres) do d[symbole] = v.ports[symbole].defaut end
  return d
end
-- Until Ardour gives the ports those values, then a few cycles for the plug-in.
local function transmettre(p, v, attendu)
  local lire = lecteur(p, v)
  local ok = attendre(function()
    for symbole, a in pairs(attendu) do
      if not proche(lire(symbole), a) then return false end
    end
    return true
  end, 2)
  cycles(8)
  return ok
end
local function latence(pi, quoi)
  local n = pi:signal_latency()
  return dire(n == 2048, string.format("%s : latence annoncée %d échantillons (attendu 2048 à 48 kHz)", quoi, n))
end
local function enregistrer(s, quoi)
  dire(s:save_state("", false, false, false, false, false) == 0, quoi .. " session enregistrée")
end
'
lua_reglages="{ $(for r in $reglages; do printf '%s = %s, ' "${r%%=*}" "${r#*=}"; done)}"

cat >"$travail/creer.lua" <<FIN
$commun
local s = create_session("$travail/session", "essai", 48000)
assert(s, "session")
assert(not piste_avec(s, "Voix", 2, "$SORVELIN_LV2URI", ARDOUR.PluginType.LV2):isnil(), "plug-in introuvable")
local p, pi = greffon(s, "Voix", "$SORVELIN_LV2URI")
dire(pi ~= nil, "[a] plug-in stéréo sur la piste stéréo Voix")
assert(pi, "plug-in stéréo")
latence(pi, "[a] stéréo")
local noms = {}
for pr in pi:plugin(0):get_info():get_presets(false):iter() do noms[pr.label] = true end
for _, pr in ipairs(attendus.prereglages) do
  dire(noms[pr.nom] ~= nil, "[a] Ardour liste le préréglage « " .. pr.nom .. " »")
end
comparer(pi, S, defauts(S), "[a] commandes après chargement (défauts du plug-in)")
interrupteurs(p, pi, S, {enabled = 1}, "[a] interrupteurs de l'hôte après chargement")
local reglages = $lua_reglages
for symbole, valeur in pairs(reglages) do
  commande(pi, S, symbole):set_value(valeur, PBD.GroupControlDisposition.NoGroup)
end
dire(transmettre(p, S, reglages), "[a] Ardour donne aux ports les valeurs réglées")
comparer(pi, S, reglages, "[a] commandes une fois réglées")

local q = piste_avec(s, "Voix mono", 1, "$SORVELIN_LV2URI_MONO", ARDOUR.PluginType.LV2)
dire(not q:isnil(), "[e] plug-in mono trouvé")
assert(not q:isnil(), "plug-in mono")
local q, qi = greffon(s, "Voix mono", "$SORVELIN_LV2URI_MONO")
dire(qi ~= nil, "[e] plug-in mono sur la piste mono Voix mono")
assert(qi, "plug-in mono")
dire(qi:input_streams():n_audio() == 1 and qi:output_streams():n_audio() == 1,
     string.format("[e] mono : %d entrée(s), %d sortie(s) audio", qi:input_streams():n_audio(), qi:output_streams():n_audio()))
latence(qi, "[e] mono")
comparer(qi, M, defauts(M), "[e] commandes du plug-in mono après chargement (défauts)")
interrupteurs(q, qi, M, {enabled = 1}, "[e] interrupteurs de l'hôte du plug-in mono après chargement")
enregistrer(s, "[a]")
print("fin creer")
FIN

cat >"$travail/rouvrir.lua" <<FIN
$commun
local s = load_session("$travail/session", "essai")
assert(s, "session")
local p, pi = greffon(s, "Voix", "$SORVELIN_LV2URI")
dire(pi ~= nil, "[a] plug-in stéréo retrouvé à la réouverture")
assert(pi, "plug-in stéréo")
comparer(pi, S, $lua_reglages, "[a] commandes après réouverture")
dire(transmettre(p, S, $lua_reglages), "[a] Ardour donne aux ports les valeurs enregistrées")
interrupteurs(p, pi, S, {enabled = 1}, "[a] interrupteurs de l'hôte après réouverture")
local q, qi = greffon(s, "Voix mono", "$SORVELIN_LV2URI_MONO")
dire(qi ~= nil, "[e] plug-in mono retrouvé à la réouverture")
if qi then
  latence(qi, "[e] mono, après réouverture")
  comparer(qi, M, defauts(M), "[e] commandes du plug-in mono après réouverture (défauts)")
end

-- A factory preset, as Ardour's preset menu loads it.
local pl = pi:plugin(0)
local pr = pl:preset_by_label("$prereglage")
dire(pr ~= nil and pr.valid, "[c] préréglage « $prereglage » trouvé" .. (pr and pr.valid and " (" .. pr.uri .. ")" or ""))
local valeurs
for _, x in ipairs(attendus.prereglages) do if x.nom == "$prereglage" then valeurs = x.valeurs end end
if pr and pr.valid then
  dire(pl:load_preset(pr), "[c] Ardour charge le préréglage")
  dire(transmettre(p, S, valeurs), "[c] Ardour donne aux ports les valeurs du préréglage")
  comparer(pi, S, valeurs, "[c] commandes après le préréglage")
end

-- A lane of the toggle "retrait": 0, then 1 from $bascule s.
local ac = commande(pi, S, "retrait")
local lire = lecteur(p, S)
local al = ac:alist()
local sr = s:nominal_sample_rate()
local instant = math.floor($bascule * sr)
al:add(Temporal.timepos_t(0), 0, false, false)
al:add(Temporal.timepos_t(instant), 1, false, false)
ac:set_automation_state(ARDOUR.AutoState.Play)
info(string.format("[b] piste d'automation de retrait (port %d) : %d points, interpolation %s, commande à bascule : %s",
     indice(S, "retrait"), al:size(), styles[al:interpolation()] or tostring(al:interpolation()), tostring(ac:toggled())))
local lus, ok = {}, true
for _, x in ipairs({{0, 0}, {1.9, 0}, {2, 0}, {3.9, 0}, {$bascule - 0.01, 0}, {$bascule, 1}, {$bascule + 0.1, 1}, {6, 1}}) do
  local v = al:eval(Temporal.timepos_t(math.floor(x[1] * sr)))
  lus[#lus + 1] = string.format("%g s → %g", x[1], v)
  ok = ok and v == x[2]
end
dire(ok, "[b] valeurs de la piste : " .. table.concat(lus, ", "))

-- Rolls over the switch; the port's value (what Ardour hands the plug-in)
-- and the control's, read every 5 ms with the transport's position.
s:request_locate(0, false, ARDOUR.LocateTransportDisposition.MustStop, ARDOUR.TransportRequestSource.TRS_UI)
attendre(function() return s:transport_sample() == 0 and not s:transport_rolling() end, 5)
s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
dire(attendre(function() return s:transport_rolling() end, 5), "[b] le transport roule")
local cycle = $periode
local vus, dernier0, premier1, autres, commandes = {}, nil, nil, {}, {}
for _ = 1, math.ceil(($bascule + 4) * 200) do
  local pos = s:transport_sample()
  local v = lire("retrait")
  local c = ac:get_value()
  vus[v] = (vus[v] or 0) + 1
  commandes[c] = true
  if v == 0 then dernier0 = pos elseif v == 1 then premier1 = premier1 or pos else autres[#autres + 1] = string.format("%g à %d", v, pos) end
  if pos > instant + sr / 2 then break end
  ARDOUR.LuaAPI.usleep(5000)
end
s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
dire(attendre(function() return not s:transport_rolling() end, 5), "[b] le transport s'arrête")
local texte = {}
for v, n in pairs(vus) do texte[#texte + 1] = string.format("%g (%d lectures)", v, n) end
local function moment(pos) return pos and string.format("%.4f s (échantillon %d)", pos / sr, pos) or "—" end
info("[b] valeurs du port pendant la lecture : " .. table.concat(texte, ", ")
     .. " ; dernier 0 lu à " .. moment(dernier0) .. ", premier 1 lu à " .. moment(premier1)
     .. string.format(" ; bascule à l'échantillon %d, cycles de %d", instant, cycle))
texte = {}
local seulement01 = true
for c, _ in pairs(commandes) do
  texte[#texte + 1] = string.format("%g", c)
  seulement01 = seulement01 and (c == 0 or c == 1)
end
table.sort(texte)
dire(seulement01, "[b] la commande d'Ardour pendant la lecture ne montre que : " .. table.concat(texte, ", "))
dire(#autres == 0, "[b] le port ne passe que par 0 et 1" .. (#autres == 0 and "" or " : " .. table.concat(autres, ", ")))
dire(dernier0 ~= nil and premier1 ~= nil and dernier0 < instant + cycle and premier1 >= instant - 2 * cycle,
     "[b] le port passe de 0 à 1 au cycle de $bascule s")
enregistrer(s, "[b]")
print("fin rouvrir")
FIN

cat >"$travail/ancienne.lua" <<FIN
$commun
dofile("$travail/enregistres.lua")
local s = load_session("$travail/ancienne", "ancienne")
assert(s, "session")
local p, pi = greffon(s, "Voix", "$SORVELIN_LV2URI")
dire(pi ~= nil, "[d] plug-in de la session ancienne retrouvé (même URI)")
assert(pi, "plug-in")
comparer(pi, S, defauts(S), "[d] commandes d'Ardour après ouverture (défauts des ports attendus)")
local saves = {}
for _, symbole in ipairs(S.interrupteurs) do saves[symbole] = enregistres[symbole] end
interrupteurs(p, pi, S, saves, "[d] interrupteurs de l'hôte après ouverture (valeurs enregistrées dans la session)")
local texte = {}
for _, symbole in ipairs(S.parametres) do
  local i = commande(pi, S, symbole):alist():interpolation()
  texte[#texte + 1] = symbole .. " " .. (styles[i] or tostring(i))
end
info("[d] interpolation des pistes d'automation : " .. table.concat(texte, ", "))
-- Some cycles with the ports as Ardour set them, then saved again.
cycles(25)
enregistrer(s, "[d]")
print("fin ancienne")
FIN

# f. Ardour sets "resonances" to $avant_controleur, then waits for
# controleur.regle: the lines of the controller's side (printed here, in
# their place) after a first line "envoye" or "non".
cat >"$travail/controleur.lua" <<FIN
$commun
local s = create_session("$travail/controleur", "controleur", 48000)
assert(s, "session")
assert(not piste_avec(s, "Voix", 2, "$SORVELIN_LV2URI", ARDOUR.PluginType.LV2):isnil(), "plug-in introuvable")
local p, pi = greffon(s, "Voix", "$SORVELIN_LV2URI")
assert(pi, "plug-in stéréo")
local ac, lire = commande(pi, S, "resonances"), lecteur(p, S)
ac:set_value($avant_controleur, PBD.GroupControlDisposition.NoGroup)
dire(transmettre(p, S, {resonances = $avant_controleur}), "[f] Ardour règle resonances à $avant_controleur (fenêtre du plug-in fermée)")
io.open("$travail/controleur.pret", "w"):close()
local function regle()
  local f = io.open("$travail/controleur.regle", "r")
  if f then f:close() end
  return f ~= nil
end
local envoye = false
if dire(attendre(regle, 80), "[f] le contrôleur a fait ses étapes (ci-dessous)") then
  local premiere = true
  for ligne in io.lines("$travail/controleur.regle") do
    if premiere then envoye = ligne == "envoye" else print(ligne) end
    premiere = false
  end
end
-- What Ardour shows afterwards, read every 10 ms for 1 s (the plug-in runs
-- meanwhile): its control and the value it gives the port.
local commandes, ports, depart = {}, {}, AudioEngine:processed_samples()
for _ = 1, 100 do
  commandes[string.format("%g", ac:get_value())] = true
  ports[string.format("%g", lire("resonances"))] = true
  ARDOUR.LuaAPI.usleep(10000)
end
local function liste(t)
  local r = {}
  for v, _ in pairs(t) do r[#r + 1] = v end
  table.sort(r)
  return table.concat(r, ", ")
end
info(string.format("[f] après le réglage du contrôleur, pendant 1 s (%d cycles) : Ardour montre resonances %s ; il donne au port %s",
     math.floor((AudioEngine:processed_samples() - depart) / $periode), liste(commandes), liste(ports)))
local c, x = ac:get_value(), lire("resonances")
if envoye then
  dire(proche(c, $avant_controleur) and proche(x, $avant_controleur) and liste(commandes) == "$avant_controleur" and liste(ports) == "$avant_controleur",
       string.format("[f] la commande d'Ardour garde l'ancienne valeur (%g, port %g) : sans fenêtre, LV2 ne donne au plug-in aucun moyen de le dire à l'hôte", c, x))
else
  dire(false, "[f] rien n'a été envoyé au plug-in : rien à voir dans Ardour")
end
enregistrer(s, "[f]")
print("fin controleur")
FIN

cp -r "$ancienne" "$travail/ancienne"

demarrer() { # script.lua: runs it in the background
    timeout 120 ardour7-lua "$travail/$1.lua" >"$travail/$1.log" 2>&1 3>&- &
    ardour=$!
}
terminer() { # script.lua: waits for it, prints its lines; counts a failure if it did not end
    wait "$ardour"
    ardour=""
    grep -E '^(ok|ÉCHEC|info) ' "$travail/$1.log"
    if ! grep -q "^fin $1\$" "$travail/$1.log"; then
        echo "ÉCHEC  Ardour n'a pas terminé $1.lua ; journal :"
        grep -vE '^(ok|ÉCHEC|info) ' "$travail/$1.log" | tail -n 15 | sed 's/^/       /'
        echecs=$((echecs + 1))
    fi
    echecs=$((echecs + $(grep -c '^ÉCHEC ' "$travail/$1.log")))
}
lancer() { demarrer "$1"; terminer "$1"; }

lancer creer
[ -f "$travail/session/essai.ardour" ] && aide etat "$travail/session" essai Voix "[a] session nouvelle" $reglages
cp -r "$travail/session" "$travail/session-a" 2>/dev/null
lancer rouvrir
[ -f "$travail/session/essai.ardour" ] &&
    aide etat "$travail/session" essai Voix "[b][c] après le préréglage et la lecture" --prereglage "$travail/attendus.json" "$prereglage" retrait=1
aide enregistres "$ancienne" ancienne Voix "$travail/enregistres.lua"
lancer ancienne
# What Ardour said of the earlier build's ports and properties.
grep -E 'Unknown port|has known index|non-automatable' "$travail/ancienne.log" | sed 's/^\[WARNING\]: //; s/ *$//' |
    sort | uniq -c | sed 's/^ *\([0-9]*\) \(.*\)/info   [d] journal d'"'"'Ardour : « \2 » (\1 fois)/'
aide etat "$travail/ancienne" ancienne Voix "[d] session ancienne enregistrée à nouveau" --comme "$ancienne" ancienne Voix
aide ancienne "$travail/ancienne" ancienne Voix "$ancienne" ancienne Voix "$travail/attendus.json" "[d] session ancienne enregistrée à nouveau"
[ -f "$travail/session-a/essai.ardour" ] &&
    aide controles "$travail/ancienne" ancienne Voix "$travail/session-a" essai Voix "[d] session ancienne"

# f. The controller reads its commands from a fifo this script keeps open.
journal="$travail/controleur.txt" lignes="$travail/controleur.lignes"
mkfifo "$travail/commandes"
exec 3<>"$travail/commandes"
"$build/sorvelin-controleur" <&3 3<&- >"$journal" 2>&1 &
controleur=$!
a_dit() { grep -q -- "$1" "$journal"; }
# A child that ended is a zombie until waited for: its state says so.
vivant() { [ -r "/proc/$1/stat" ] && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$1/stat"; }
fini_ou() { [ -f "$1" ] || ! vivant "$ardour"; }
annonce() { python3 "$travail/aide.py" annonce "$journal" resonances "$controleur_regle"; }
dire_f() { # ok|ÉCHEC|info text: a line of the controller's side, as the Lua prints them
    case "$1" in
    ok) printf 'ok     %s\n' "$2" ;;
    info) printf 'info   %s\n' "$2" ;;
    *) printf 'ÉCHEC  %s\n' "$2" ;;
    esac >>"$lignes"
}
if ! attendre 10 a_dit "Écoute sur 127.0.0.1:"; then
    echo "ÉCHEC  [f] le contrôleur n'écoute pas ; journal :"
    sed 's/^/       /' "$journal"
    echecs=$((echecs + 1))
else
    echo "info   [f] contrôleur : $(grep -m1 'Écoute sur' "$journal" | sed 's/^\[[^]]*\] //')"
    echo "non" >"$lignes"
    demarrer controleur
    id=""
    if ! attendre 60 fini_ou "$travail/controleur.pret" || [ ! -f "$travail/controleur.pret" ]; then
        dire_f ÉCHEC "[f] Ardour n'a pas réglé le plug-in"
    elif ! attendre 20 a_dit "Bonjour de "; then
        dire_f ÉCHEC "[f] aucune instance ne salue le contrôleur"
    else
        dire_f info "[f] le contrôleur affiche : $(grep -m1 'Bonjour de ' "$journal" | sed 's/^\[[^]]*\] //')"
        dire_f info "[f] dans ce bonjour : $(grep -m1 -A8 'Bonjour de ' "$journal" | grep -m1 ' resonances ' | sed 's/^ *//; s/  */ /g')"
        echo liste >&3
        # "1 instance connectée :", then a line per instance: id, track name, family.
        if attendre 5 a_dit "^[0-9]* instances\? connectées\? :"; then
            id="$(sed -n '/^[0-9]* instances\? connectées\? :/{n;s/^  \([0-9a-f]*\) .*/\1/p}' "$journal" | tail -n 1)"
        fi
        bonjour="$(sed -n 's/.*Bonjour de \([0-9a-f]*\) .*/\1/p' "$journal" | head -n 1)"
        dire_f "$([ -n "$id" ] && [ "$id" = "$bonjour" ] && echo ok || echo ÉCHEC)" \
            "[f] « liste » : une instance connectée, celle qui a salué (${id:-aucune})"
    fi
    if [ -n "$id" ]; then
        echo "regler $id resonances brut $controleur_regle" >&3
        if attendre 5 a_dit "Envoyé à $id"; then
            dire_f ok "[f] le contrôleur envoie « regler $id resonances brut $controleur_regle »"
            sed -i '1s/.*/envoye/' "$lignes"
            dire_f "$(attendre 10 annonce && echo ok || echo ÉCHEC)" \
                "[f] le plug-in annonce au contrôleur resonances $controleur_regle"
        else
            dire_f ÉCHEC "[f] le contrôleur n'envoie pas « regler » ; il dit : $(tail -n 1 "$journal")"
        fi
    fi
    mv "$lignes" "$travail/controleur.regle"
    terminer controleur
    if ! grep -q '^fin controleur$' "$travail/controleur.log"; then
        tail -n +2 "$travail/controleur.regle" # lines Ardour may not have printed
    fi
    if [ -f "$travail/controleur/controleur.ardour" ]; then
        aide etat "$travail/controleur" controleur Voix "[f] session enregistrée après le réglage du contrôleur" resonances=$controleur_regle
        aide ports "$travail/controleur" controleur Voix "[f]"
    fi
    echo quitter >&3
    attendre 5 a_dit "^Contrôleur arrêté" || kill "$controleur" 2>/dev/null
    wait "$controleur" 2>/dev/null
    controleur=""
fi
exec 3>&-

# g. The VST3's factory presets, as Ardour lists them. Ardour takes a VST3
# from its scanner's cache, and only a bundle its scan log holds as new and
# scanned since: a first start notes the new bundle, the scanner then indexes
# it (what Ardour's window does on its own).
vst3="$(dirname "$(dirname "$SORVELIN_LV2")")/VST3"
scanner="$(ls /usr/lib/ardour*/ardour-vst3-scanner 2>/dev/null | head -n 1)"
if [ -z "$scanner" ] || [ ! -d "$vst3/Sorvelin.vst3" ] || ! ls "$vst3/presets/Quendal/Sorvelin/"*.vstpreset >/dev/null 2>&1; then
    echo "ÉCHEC  [g] pas de VST3, de préréglages VST3 ($vst3) ou de scanner VST3 d'Ardour"
    echecs=$((echecs + 1))
else
    mkdir -p "$HOME/.vst3"
    cp -r "$vst3/Sorvelin.vst3" "$vst3/presets" "$HOME/.vst3/"
    # Ardour keeps a scan only if it is newer than the module: a copy and its
    # scan within the same second would be scanned for nothing.
    find "$HOME/.vst3/Sorvelin.vst3" -exec touch -d "@$(($(date +%s) - 2))" {} +
    printf 'print("fin decouvrir")\n' >"$travail/decouvrir.lua"
    lancer decouvrir
    LD_LIBRARY_PATH="$(dirname "$scanner")" "$scanner" -q -f "$HOME/.vst3/Sorvelin.vst3" >"$travail/scanner.log" 2>&1
    noms_vst3="$(for f in "$HOME/.vst3/presets/Quendal/Sorvelin/"*.vstpreset; do
        b="$(basename "$f" .vstpreset)"; printf '"%s", ' "${b//\"/\\\"}"; done)"
    cat >"$travail/vst3.lua" <<FIN
$commun
local s = create_session("$travail/vst3", "vst3", 48000)
assert(s, "session")
local p = piste_avec(s, "Voix", 2, "Sorvelin", ARDOUR.PluginType.VST3)
dire(not p:isnil(), "[g] VST3 trouvé")
assert(not p:isnil(), "VST3")
local listes = {}
for pr in p:to_plugininsert():plugin(0):get_info():get_presets(false):iter() do listes[pr.label] = pr.uri end
for _, nom in ipairs({ $noms_vst3 }) do
  dire(listes[nom] ~= nil, "[g] Ardour liste le préréglage VST3 « " .. nom .. " »" .. (listes[nom] and " (" .. listes[nom] .. ")" or ""))
end
print("fin vst3")
FIN
    lancer vst3
fi

echo "verifier-ardour.sh : $echecs échec(s), en $(( $(date +%s) - debut )) s."
[ "$echecs" -eq 0 ] || exit 1
