#!/bin/sh
# Installs the build into a fresh prefix and runs the installed toy from another folder:
# it finds its own resources there, the desktop entry and icon are where desktops look, and
# the resources are only what the toy reads (no build files, no sources, nothing naming the
# source or build folder).
set -eu
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
assets=$prefix/share/tinyband/assets
for f in bin/tinyband share/applications/tinyband.desktop \
         share/icons/hicolor/256x256/apps/tinyband.png share/icons/hicolor/scalable/apps/tinyband.svg \
         share/tinyband/assets/project.json share/tinyband/assets/scenes/game.json \
         share/tinyband/assets/privacy-policy.txt share/tinyband/assets/fonts/main.ttf \
         share/tinyband/assets/sounds/guitar/string_0.wav share/tinyband/assets/sprites/guitar/body.png; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
# The sound table the toy reads is the built one (the authored table with the packages' groups).
cmp -s "$build/assets/Game/multilanguage-sounds.json" "$assets/Game/multilanguage-sounds.json" ||
    { echo "the installed sound table is not the built one"; exit 1; }
desktop=$prefix/share/applications/tinyband.desktop
grep -qx "Exec=$prefix/bin/tinyband" "$desktop" || { echo "the desktop entry does not run the installed binary"; exit 1; }
grep -q '^Categories=\(.*;\)\?Game;' "$desktop" && grep -q '^Categories=\(.*;\)\?KidsGame;' "$desktop" ||
    { echo "the desktop entry's categories want Game and KidsGame"; exit 1; }
grep -q '^Comment=A music toy' "$desktop" || { echo "the desktop entry's comment is not the music toy's"; exit 1; }

# Every top-level entry of the source and generated asset folders is either installed or
# known not to be read by the toy.
not_read=" art audio speech CMakeLists.txt CMakeFiles cmake_install.cmake icon "
for entry in "$source"/assets/* "$build"/assets/*; do
    name=${entry##*/}
    case "$not_read" in *" $name "*) [ ! -e "$assets/$name" ] || { echo "installed, but not read by the toy: $name"; exit 1; } ;;
    *) [ -e "$assets/$name" ] || { echo "not installed: assets/$name (or add it to the list of what is not)"; exit 1; } ;;
    esac
done
leftovers=$(find "$assets" \( -name CMakeFiles -o -name '*.cmake' -o -name '*.svg' -o -name CMakeLists.txt \) -print)
[ -z "$leftovers" ] || { echo "build leftovers installed: $leftovers"; exit 1; }
if grep -rlF -e "$source" -e "$build" "$assets" >/dev/null; then
    echo "installed files name the source or build folder: $(grep -rlF -e "$source" -e "$build" "$assets" | head -3)"; exit 1
fi

cd /
"$prefix/bin/tinyband" --headless --frames 5 --settings "$prefix/settings.json" \
    --screenshot "5:$prefix/shot.png" >/dev/null 2>&1 || { echo "the installed toy failed to run"; exit 1; }
[ -s "$prefix/shot.png" ] || { echo "no screenshot"; exit 1; }
echo "installed and ran from $prefix"
