#!/bin/sh
# Installs the build into a fresh prefix and runs the installed toy from another folder:
# it finds its own resources there, and the desktop entry and icon are where desktops look.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/tinyband share/applications/tinyband.desktop \
         share/icons/hicolor/256x256/apps/tinyband.png share/icons/hicolor/scalable/apps/tinyband.svg \
         share/tinyband/assets/project.json share/tinyband/assets/scenes/game.json \
         share/tinyband/assets/sounds/guitar/string_0.wav share/tinyband/assets/sprites/guitar/body.png; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
grep -qx "Exec=$prefix/bin/tinyband" "$prefix/share/applications/tinyband.desktop" ||
    { echo "the desktop entry does not run the installed binary"; exit 1; }
[ ! -e "$prefix/share/tinyband/assets/art" ] || { echo "SVG sources installed"; exit 1; }
cd /
"$prefix/bin/tinyband" --headless --frames 5 --settings "$prefix/settings.json" \
    --screenshot "5:$prefix/shot.png" >/dev/null 2>&1 || { echo "the installed toy failed to run"; exit 1; }
[ -s "$prefix/shot.png" ] || { echo "no screenshot"; exit 1; }
echo "installed and ran from $prefix"
