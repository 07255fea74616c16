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
cp -r "$artefacts/LV2/Sorvelin.lv2" "$HOME/.lv2/"
cp "$artefacts/Standalone/Sorvelin" "$HOME/.local/bin/Sorvelin"
for outil in "$build"/sorvelin-*; do
  [ -x "$outil" ] && [ -f "$outil" ] && cp "$outil" "$HOME/.local/bin/"
done

echo
echo "Sorvelin est installé :"
echo "  VST3 : $HOME/.vst3/Sorvelin.vst3"
echo "  LV2  : $HOME/.lv2/Sorvelin.lv2"
echo "  Application autonome : $HOME/.local/bin/Sorvelin (lancez « Sorvelin » ou « $HOME/.local/bin/Sorvelin »)"

# A short clip rendered with the freshly built tool, to hear the product work.
bash "$racine/scripts/demo.sh" "$build"
