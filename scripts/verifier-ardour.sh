#!/usr/bin/env bash
# Loads the built LV2 in a headless Ardour 7 (its Lua interpreter, on a JACK
# server with the dummy driver), as a user would: new session, one track, the
# plug-in on it; then saves, closes and opens the session again. Prints the
# preset Ardour lists and the value Ardour shows for each parameter, right
# after loading, once Ardour set one, and after the reload.
#   0  : Ardour loaded the plug-in twice and lists its named preset
#   1  : something failed (message on stderr)
#   77 : a tool is missing (scripts/installer-dependances.sh --ardour), nothing done
# Usage: verifier-ardour.sh [build folder]
#
# What to expect from Ardour 7: its own controls for LV2 properties start at
# 0 and only follow what Ardour itself sets; the plug-in's announcements of
# its values are kept by Ardour but not shown on those controls.
set -u
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$racine/build}" 2>/dev/null && pwd)" || { echo "verifier-ardour.sh : dossier de construction introuvable." >&2; exit 1; }
if [ ! -f "$build/sorvelin.env" ]; then
    echo "verifier-ardour.sh : $build n'est pas configuré (sorvelin.env absent) ; construire d'abord." >&2
    exit 1
fi
. "$build/sorvelin.env"
for outil in ardour7-lua jackd; do
    if ! command -v "$outil" >/dev/null 2>&1; then
        echo "verifier-ardour.sh : $outil absent (scripts/installer-dependances.sh --ardour)." >&2
        exit 77
    fi
done
[ -f "$SORVELIN_LV2/manifest.ttl" ] || { echo "verifier-ardour.sh : pas de bundle LV2 dans $SORVELIN_LV2." >&2; exit 1; }

travail="$(mktemp -d)"
# Ardour reads and writes its settings under HOME: give it an empty one, and
# only the built bundle on its LV2 path.
export HOME="$travail/maison" LV2_PATH="$(dirname "$SORVELIN_LV2")"
export JACK_DEFAULT_SERVER="sorvelin-ardour-$$"
mkdir -p "$HOME"
jackd --no-realtime -d dummy -r 48000 -p 512 >"$travail/jackd.log" 2>&1 &
jack=$!
trap 'kill $jack 2>/dev/null; wait 2>/dev/null; rm -rf "$travail"' EXIT
sleep 1.5

# The Lua below prints lines "valeur <moment> <identifiant> <valeur>" and
# "preset <nom>"; anything else is Ardour's own log.
commun='
AudioEngine:set_backend("JACK", "", "")
assert(AudioEngine:start(false) == 0, "moteur audio")
-- PluginPropertyAutomation (8): one control per LV2 property, keyed by its URID.
local function commande(s, id)
  local pi = s:route_by_name("Voix"):nth_plugin(0):to_insert()
  for urid = 1, 1000 do
    local ac = pi:to_automatable():automation_control(Evoral.Parameter(8, 0, urid), false)
    if not ac:isnil() and ac:name():sub(-#id - 1) == ":" .. id then return ac end
  end
end
local function lire(s, moment)
  ARDOUR.LuaAPI.usleep(1000000)
  for _, id in ipairs({"resonances", "equilibre", "brillance", "retrait", "mode", "profondeur", "bas", "haut"}) do
    print("valeur", moment, id, commande(s, id):get_value())
  end
end
'
cat >"$travail/creer.lua" <<FIN
$commun
local s = create_session("$travail/session", "essai", 48000)
assert(s, "session")
local t = s:new_audio_track(2, 2, nil, 1, "Voix", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(s, "$SORVELIN_LV2URI", ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "plug-in introuvable")
t:add_processor_by_index(p, 0, nil, true)
local preset = p:to_insert():plugin(0):preset_by_label("Réglages par défaut")
if preset and preset.valid then print("preset", preset.label) end
lire(s, "chargement")
commande(s, "profondeur"):set_value(150, PBD.GroupControlDisposition.NoGroup)
ARDOUR.LuaAPI.usleep(200000)
print("valeur", "réglée", "profondeur", commande(s, "profondeur"):get_value())
s:save_state("", false, false, false, false, false)
FIN
cat >"$travail/rouvrir.lua" <<FIN
$commun
local s = load_session("$travail/session", "essai")
assert(s, "session")
lire(s, "rechargement")
FIN

timeout 120 ardour7-lua "$travail/creer.lua" >"$travail/creer.log" 2>&1
timeout 120 ardour7-lua "$travail/rouvrir.lua" >"$travail/rouvrir.log" 2>&1
cat "$travail/creer.log" "$travail/rouvrir.log" | grep -E '^(valeur|preset)' | tr '\t' ' '
if ! grep -q '^preset' "$travail/creer.log" || [ "$(grep -c '^valeur' "$travail/rouvrir.log")" -ne 8 ]; then
    echo "verifier-ardour.sh : Ardour n'a pas chargé le plug-in comme prévu ; journaux :" >&2
    tail -n 20 "$travail/creer.log" "$travail/rouvrir.log" >&2
    exit 1
fi
