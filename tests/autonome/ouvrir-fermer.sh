#!/usr/bin/env bash
# The standalone application opens its window on a display with no audio
# device, opens its audio settings from the "Options" menu, applies a factory
# preset from its "Préréglages" menu, and quits cleanly
# when the window is closed, as a user closes it; opened again, the window
# has the size it was closed at. Resized through the window manager, it never
# goes below the plug-in window's limits with its frame.
# Usage: ouvrir-fermer.sh APPLICATION [artefacts folder]
# Exit 77 (skipped) without a display or the window tools.
set -u
application="$1"
artefacts="${2:-}"

if [ -z "${DISPLAY:-}" ] || ! command -v openbox >/dev/null || ! command -v xdotool >/dev/null \
   || ! command -v wmctrl >/dev/null; then
  echo "ouvrir-fermer : pas d'affichage ou pas d'openbox/xdotool/wmctrl, essai sauté." >&2
  exit 77
fi

# A fresh home: the application writes its audio settings under ~/.config.
maison="$(mktemp -d)"
export HOME="$maison"
openbox >/dev/null 2>&1 &
gestionnaire=$!
trap 'kill $gestionnaire 2>/dev/null; rm -rf "$maison"' EXIT
sleep 1

# Starts the application and waits for its window; its id in $fenetre.
lancer() {
  "$application" >"$maison/sortie.log" 2>&1 &
  pid=$!
  fenetre=""
  for _ in $(seq 1 100); do
    fenetre="$(xdotool search --name '^Sorvelin$' 2>/dev/null | head -1)"
    [ -n "$fenetre" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.2
  done
  if [ -z "$fenetre" ]; then
    echo "ouvrir-fermer : aucune fenêtre « Sorvelin » n'est apparue." >&2
    cat "$maison/sortie.log" >&2
    kill "$pid" 2>/dev/null
    exit 1
  fi
  sleep 1
}

# Closes the window as a user does: the application must end, and well.
fermer() {
  wmctrl -i -c "$fenetre"
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "ouvrir-fermer : l'application ne s'est pas fermée." >&2
    kill -9 "$pid"
    exit 1
  fi
  wait "$pid"
  code=$?
  if [ "$code" -ne 0 ]; then
    echo "ouvrir-fermer : code de sortie $code." >&2
    cat "$maison/sortie.log" >&2
    exit 1
  fi
}

capturer() {
  if [ -n "$artefacts" ] && command -v import >/dev/null; then
    mkdir -p "$artefacts"
    import -window root "$artefacts/$1.png" 2>/dev/null || true
  fi
}

lancer
capturer application-autonome

# "Options", then its first entry: the audio settings, in their own window.
eval "$(xdotool getwindowgeometry --shell "$fenetre")"
xdotool mousemove $((X + 30)) $((Y + 12)) click 1
sleep 0.8
xdotool key Down Return
reglages=""
for _ in $(seq 1 50); do
  reglages="$(xdotool search --name '^Réglages audio$' 2>/dev/null | head -1)"
  [ -n "$reglages" ] && break
  sleep 0.2
done
if [ -z "$reglages" ]; then
  echo "ouvrir-fermer : le menu Options n'a pas ouvert « Réglages audio »." >&2
  exit 1
fi
sleep 0.5
capturer application-autonome-reglages
xdotool key Escape
sleep 0.5

# "Préréglages", beside "Options": the factory starting points; the third
# chosen from the keyboard, the window still there.
xdotool mousemove $((X + 115)) $((Y + 12)) click 1
sleep 0.8
capturer application-autonome-prereglages
xdotool key Down Down Down Return
sleep 0.5
if ! kill -0 "$pid" 2>/dev/null || ! xdotool search --name '^Sorvelin$' >/dev/null 2>&1; then
  echo "ouvrir-fermer : l'application n'a pas survécu au menu « Préréglages »." >&2
  exit 1
fi

# Never smaller than the plug-in window's limits (560 x 400) with the frame
# around it (title bar, band), whatever the window manager is asked: sizes
# asked for, then a user's drag of the window's corner (Alt + right button,
# openbox's resizing) far up and left. The frame is what the window adds to
# the plug-in window at its first size (700 x 480).
eval "$(xdotool getwindowgeometry --shell "$fenetre")"
largeurMin=$((560 + WIDTH - 700))
hauteurMin=$((400 + HEIGHT - 480))
verifierTaille() {
  local l h
  l="$(xwininfo -id "$fenetre" | awk '/Width:/ {print $2}')"
  h="$(xwininfo -id "$fenetre" | awk '/Height:/ {print $2}')"
  if [ "$l" -lt "$largeurMin" ] || [ "$h" -lt "$hauteurMin" ]; then
    capturer "application-autonome-$1"
    echo "ouvrir-fermer : $1 : fenêtre à ${l}x${h}, sous son minimum ${largeurMin}x${hauteurMin}." >&2
    exit 1
  fi
  echo "ouvrir-fermer : $1 : ${l}x${h} (minimum ${largeurMin}x${hauteurMin})."
}
for taille in "300 200" "300 900" "900 200"; do
  # shellcheck disable=SC2086
  xdotool windowsize "$fenetre" $taille
  sleep 1
  verifierTaille "demandée à ${taille/ /x}"
done
eval "$(xdotool getwindowgeometry --shell "$fenetre")"
xdotool mousemove $((X + WIDTH - 20)) $((Y + HEIGHT - 20)) keydown alt mousedown 3
for pas in 1 2 3 4 5 6 7 8; do
  xdotool mousemove $((X + WIDTH - 20 - 60 * pas)) $((Y + HEIGHT - 20 - 45 * pas))
  sleep 0.1
done
xdotool mouseup 3 keyup alt
sleep 1
verifierTaille "tirée vers le haut et la gauche"
capturer application-autonome-minimum

# A larger window, closed, then opened again: the same size.
xdotool windowsize "$fenetre" 1000 700
sleep 1
eval "$(xdotool getwindowgeometry --shell "$fenetre")"
largeur=$WIDTH
hauteur=$HEIGHT
fermer
if [ ! -f "$maison/.config/Sorvelin.settings" ]; then
  echo "ouvrir-fermer : ~/.config/Sorvelin.settings n'a pas été écrit." >&2
  exit 1
fi
lancer
eval "$(xdotool getwindowgeometry --shell "$fenetre")"
if [ "$WIDTH" -ne "$largeur" ] || [ "$HEIGHT" -ne "$hauteur" ]; then
  echo "ouvrir-fermer : fermée à ${largeur}x${hauteur}, rouverte à ${WIDTH}x${HEIGHT}." >&2
  exit 1
fi
fermer
echo "ouvrir-fermer : fenêtre ouverte, réglages audio ouverts, préréglage choisi, jamais sous son minimum, fermée proprement, rouverte à sa taille (${largeur}x${hauteur})."
