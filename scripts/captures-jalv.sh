#!/usr/bin/env bash
# Opens the built LV2 in jalv (its GTK host) on a virtual display with a
# window manager and a JACK server on its dummy driver, plays a metronome
# into it, and captures the plug-in window at 700x480, 560x400 and 1300x900
# into <build>/artefacts/editeur/jalv-<size>.png.
#   0  : the three pictures are there, at their sizes
#   1  : something failed (message on stderr)
#   77 : a tool is missing, nothing done
# Usage: captures-jalv.sh [build folder]
set -u
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$racine/build}" 2>/dev/null && pwd)" || { echo "captures-jalv.sh : dossier de construction introuvable." >&2; exit 1; }
sortie="$build/artefacts/editeur"
if [ ! -f "$build/sorvelin.env" ]; then
    echo "captures-jalv.sh : $build n'est pas configuré (sorvelin.env absent) ; construire d'abord." >&2
    exit 1
fi
# The plug-in's URI and bundle, as the build set them.
. "$build/sorvelin.env"
uri="$SORVELIN_LV2URI"
lv2="$(dirname "$SORVELIN_LV2")"

for outil in Xvfb openbox jackd jalv.gtk3 xdotool xwininfo /usr/bin/import /usr/bin/identify; do
    if ! command -v "$outil" >/dev/null 2>&1; then
        echo "captures-jalv.sh : $outil absent (paquets xvfb openbox jackd2 jalv xdotool x11-utils imagemagick)." >&2
        exit 77
    fi
done
if [ ! -f "$lv2/Sorvelin.lv2/manifest.ttl" ]; then
    echo "captures-jalv.sh : pas de bundle LV2 dans $lv2 ; construire d'abord." >&2
    exit 1
fi
mkdir -p "$sortie"

# Our own display, server and processes, stopped on the way out by their ids.
ecran=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then ecran=":$n"; break; fi
done
[ -n "$ecran" ] || { echo "captures-jalv.sh : aucun numéro d'écran libre." >&2; exit 1; }
export DISPLAY="$ecran"
export JACK_DEFAULT_SERVER="sorvelin-captures-$$"
export LV2_PATH="$lv2"
travail="$(mktemp -d)"
pids=()
arreter() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[$i]}" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$travail"
}
trap arreter EXIT

echec() {
    echo "captures-jalv.sh : $1 ; journaux :" >&2
    tail -n 20 "$travail"/*.log >&2
    exit 1
}

Xvfb "$ecran" -screen 0 1600x1200x24 -nolisten tcp >"$travail/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done
openbox --sm-disable >"$travail/openbox.log" 2>&1 &
pids+=($!)
jackd --no-realtime -d dummy -r 48000 -p 512 >"$travail/jackd.log" 2>&1 &
pids+=($!)
sleep 1.5
jalv.gtk3 --no-menu "$uri" >"$travail/jalv.log" 2>&1 &
pids+=($!)

fenetre=""
for _ in $(seq 100); do
    fenetre="$(xdotool search --name '^Sorvelin' 2>/dev/null | head -n 1)"
    [ -n "$fenetre" ] && break
    sleep 0.1
done
[ -n "$fenetre" ] || echec "la fenêtre de jalv ne s'est pas ouverte"

# A click every half second at 440 Hz, for the display to show something.
if command -v jack_metro >/dev/null 2>&1; then
    jack_metro -n metro -b 120 -f 440 -D 200 -A 0.5 >"$travail/metro.log" 2>&1 &
    pids+=($!)
    sleep 1
    for entree in $(jack_lsp 2>/dev/null | grep -v '^system:\|^metro:' | grep ':entree'); do
        jack_connect metro:120_bpm "$entree" >/dev/null 2>&1
    done
fi

taille() { xwininfo -id "$fenetre" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}'; }
attendre_taille() {
    for _ in $(seq 40); do [ "$(taille)" = "$1" ] && return 0; sleep 0.1; done
    return 1
}
capturer() {
    sleep 1.5 # a few refreshes at the new size
    /usr/bin/import -window "$fenetre" "$sortie/jalv-$1.png" || echec "import a échoué pour $1"
    [ "$(/usr/bin/identify -format '%wx%h' "$sortie/jalv-$1.png")" = "$1" ] || echec "jalv-$1.png n'a pas la bonne taille"
    echo "capture : $sortie/jalv-$1.png"
}

attendre_taille 700x480 || echec "la fenêtre ne s'ouvre pas à 700x480 ($(taille))"
capturer 700x480

xdotool windowsize "$fenetre" 1300 900
attendre_taille 1300x900 || echec "la fenêtre ne passe pas à 1300x900 ($(taille))"
capturer 1300x900

# GTK will not make the window smaller than the plug-in asked for: shrink it
# with the plug-in's own corner resizer, as a user would.
xdotool windowsize "$fenetre" 700 480
attendre_taille 700x480 || echec "la fenêtre ne revient pas à 700x480 ($(taille))"
x=$(xwininfo -id "$fenetre" | awk '/Absolute upper-left X/{print $4}')
y=$(xwininfo -id "$fenetre" | awk '/Absolute upper-left Y/{print $4}')
xdotool mousemove $((x + 696)) $((y + 476))
sleep 0.3
xdotool mousedown 1
for pas in 10 40 80 120 140; do
    xdotool mousemove $((x + 696 - pas)) $((y + 476 - pas * 80 / 140))
    sleep 0.2
done
xdotool mouseup 1
sleep 0.5
xdotool windowsize "$fenetre" 560 400
attendre_taille 560x400 || echec "la fenêtre ne passe pas à 560x400 ($(taille))"
capturer 560x400
exit 0
