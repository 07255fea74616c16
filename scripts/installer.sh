#!/usr/bin/env bash
# Installs the dependencies, builds Sorvelin in Release and installs the
# plug-in where Linux hosts look for it (~/.vst3, ~/.lv2), plus the
# standalone application and the command-line tools in ~/.local/bin.
set -euo pipefail
racine="$(cd "$(dirname "$0")/.." && pwd)"
build="$racine/build"

bash "$racine/scripts/installer-dependances.sh"
bash "$racine/scripts/construire.sh" "$build"

artefacts="$build/Sorvelin_artefacts/Release"
mkdir -p "$HOME/.vst3" "$HOME/.lv2" "$HOME/.local/bin"
rm -rf "$HOME/.vst3/Sorvelin.vst3" "$HOME/.lv2/Sorvelin.lv2"
cp -r "$artefacts/VST3/Sorvelin.vst3" "$HOME/.vst3/"
# The factory presets where VST3 hosts look for a maker's plug-in's presets
# (the user's own presets, saved beside them, are kept).
mkdir -p "$HOME/.vst3/presets/Quendal/Sorvelin"
cp "$artefacts/VST3/presets/Quendal/Sorvelin/"*.vstpreset "$HOME/.vst3/presets/Quendal/Sorvelin/"
cp -r "$artefacts/LV2/Sorvelin.lv2" "$HOME/.lv2/"
cp "$artefacts/Standalone/Sorvelin" "$HOME/.local/bin/Sorvelin"
# Not the programs that write the bundles' files at build time.
for outil in "$build"/sorvelin-*; do
  case "$(basename "$outil")" in sorvelin-turtle-lv2 | sorvelin-prereglages-vst3) continue ;; esac
  [ -x "$outil" ] && [ -f "$outil" ] && cp "$outil" "$HOME/.local/bin/"
done

echo
echo "Sorvelin est installé :"
echo "  VST3 : $HOME/.vst3/Sorvelin.vst3 (préréglages : $HOME/.vst3/presets/Quendal/Sorvelin)"
echo "  LV2  : $HOME/.lv2/Sorvelin.lv2"
echo "  Application autonome : $HOME/.local/bin/Sorvelin (lancez « Sorvelin » ou « $HOME/.local/bin/Sorvelin »)"

# A short clip rendered with the freshly built tool, to hear the product work.
bash "$racine/scripts/demo.sh" "$build"
