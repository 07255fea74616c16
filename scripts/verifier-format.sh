#!/usr/bin/env bash
# Fails, naming them, on any source or header of the tree that differs from
# what .clang-format makes of it (clang-format 14, as Debian 12 has it).
#   0 : every file as formatted   1 : some differ   77 : clang-format-14 absent
# Usage: verifier-format.sh [tree]
set -u
racine="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
outil="$(command -v clang-format-14 || true)"
[ -n "$outil" ] || { echo "verifier-format.sh : clang-format-14 absent (scripts/installer-dependances.sh)." >&2; exit 77; }
cd "$racine"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t fichiers < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t fichiers < <(find . -path ./build\* -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
differents=()
for f in "${fichiers[@]}"; do
    "$outil" --style=file "$f" | cmp -s - "$f" || differents+=("$f")
done
if [ "${#differents[@]}" -gt 0 ]; then
    echo "Fichiers à reformater (clang-format-14 -i) :"
    printf '  %s\n' "${differents[@]}"
    exit 1
fi
echo "${#fichiers[@]} fichiers, tous au format."
