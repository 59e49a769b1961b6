#!/bin/sh
# scripts/fuzz list names the fuzz programs at once, without setting up or building anything:
# cmake, ninja and the package tools are stubs here that fail the test if they are called.
set -eu
source=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
for tool in cmake ninja apt-get dpkg sudo clang clang++; do
    printf '#!/bin/sh\necho "scripts/fuzz list ran %s" >&2\nexit 1\n' "$tool" >"$stubs/$tool"
    chmod +x "$stubs/$tool"
done
names=$(PATH="$stubs:$PATH" "$source/scripts/fuzz" list) || { echo "scripts/fuzz list failed"; exit 1; }
[ -n "$names" ] || { echo "scripts/fuzz list named nothing"; exit 1; }
for name in $names; do
    [ -f "$source/tests/fuzz/fuzz_$name.cpp" ] || { echo "listed, but no such fuzz program: $name"; exit 1; }
done
for program in "$source"/tests/fuzz/fuzz_*.cpp; do
    name=${program##*/fuzz_}
    name=${name%.cpp}
    [ "$name" = support ] && continue
    echo "$names" | grep -qx "$name" || { echo "not listed: $name"; exit 1; }
done
echo "listed without building: $(echo $names)"
