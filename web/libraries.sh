#!/usr/bin/env bash
# Builds every C and C++ library the browser build links, for wasm, from Debian's source
# packages, once: each into a folder of its own under the cache, named by the source
# package's version. A later run reuses a folder whose version and recipe are unchanged and
# rebuilds one whose version (or recipe) changed. Prints a line per library with its time.
#
# Usage: web/libraries.sh            (cache: $TB_WEB_CACHE, default ~/.cache/tinyband-web)
#
# The sources come through apt-get with a sources file and package lists of the cache's
# own, so the machine's package lists are left alone. The header-only libraries (GLM,
# nlohmann-json) are Debian's -dev headers, linked into the shared prefix.
# Every library is compiled with -pthread: the program uses threads, and wasm objects built
# without shared-memory support cannot be linked into it; C++ with -fexceptions, as the
# program is (a throw compiled without it ends the program).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
cache=${TB_WEB_CACHE:-$HOME/.cache/tinyband-web}
jobs=${TB_WEB_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs
mkdir -p "$cache"

# One library: name, source package, suite, and the function that builds it.
libraries=(
    "zlib zlib bookworm"
    "libpng libpng1.6 bookworm"
    "freetype freetype bookworm"
    "sdl2 libsdl2 bookworm"
    "sdl2-image libsdl2-image bookworm"
    "sdl2-ttf libsdl2-ttf bookworm"
    "box2d box2d bookworm"
    "sndfile libsndfile bookworm"
    "pugixml pugixml bookworm"
    "fmt fmtlib bookworm"
    "utf8proc utf8proc bookworm"
    "openal openal-soft trixie"
)

# --- Debian's sources, through package lists of our own ---------------------------------
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
# The machine's own Debian mirror, as its package sources name it.
mirror=$(grep -hE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '{ print $2 }' | grep -v security | head -1 || true)
[ -n "$mirror" ] || mirror=$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' \
    /etc/apt/sources.list 2>/dev/null || true)
[ -n "$mirror" ] || { echo "web libraries: no Debian mirror in this machine's package sources" >&2; exit 1; }
cat >"$apt_dir/sources.list" <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror trixie main
EOF
apt_opts=(-o "Dir::Etc::sourcelist=$apt_dir/sources.list" -o Dir::Etc::sourceparts=- -o "Dir::State::Lists=$apt_dir/lists"
          -o "Dir::Cache=$apt_dir/cache" -o APT::Get::List-Cleanup=0 -o APT::Sandbox::User=root)
# The lists are read again once a day at most.
if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
    if ! apt-get "${apt_opts[@]}" -q update >"$apt_dir/update.log" 2>&1; then
        # Offline with lists from an earlier day: they still name the versions the cache holds.
        if [ -n "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' 2>/dev/null | head -1)" ]; then
            echo "web libraries: cannot read Debian's source lists now; using the ones read before" >&2
        else
            cat "$apt_dir/update.log" >&2; echo "web libraries: cannot read Debian's source lists" >&2; exit 1
        fi
    fi
fi

source_version() { # package suite
    apt-cache "${apt_opts[@]}" madison "$1" 2>/dev/null | awk -F'|' -v s="$2/main Sources" '$3 ~ s {gsub(/ /,"",$2); print $2; exit}'
}

# Unpacks the source package (Debian's patches applied) into $2 and prints its folder.
unpack() { # package=version dir
    rm -rf "$2" && mkdir -p "$2"
    (cd "$2" && apt-get "${apt_opts[@]}" -q -d source "$1" >fetch.log 2>&1 &&
        dpkg-source -x --no-check ./*.dsc src >>fetch.log 2>&1) ||
        { cat "$2/fetch.log" >&2; echo "web libraries: cannot fetch the source package $1" >&2; return 1; }
}

# The prefix every library is copied into, and that the web preset reads. It is made again
# only when a library was built, so a run with everything cached leaves it as it is.
prefix=$cache/prefix
flags="-O2 -pthread"
emcc_version=$(emcc --version | sed -n 1p)

cmake_lib() { # source-dir build-dir install-dir [cmake options...]
    local src=$1 bld=$2 inst=$3
    shift 3
    emcmake cmake -S "$src" -B "$bld" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$inst" \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags -fexceptions" -DBUILD_SHARED_LIBS=OFF \
        -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >"$bld.log" 2>&1 &&
        cmake --build "$bld" -j "$jobs" >>"$bld.log" 2>&1 &&
        cmake --install "$bld" >>"$bld.log" 2>&1
}

# zlib's CMake file names a Windows resource that the Debian source leaves out: its own
# configure script instead.
build_zlib() {
    (cd "$1" && CFLAGS="$flags" emconfigure ./configure --static --prefix="$3" >"$2.log" 2>&1 &&
        emmake make -j "$jobs" install >>"$2.log" 2>&1)
}
build_libpng() { cmake_lib "$1" "$2" "$3" -DPNG_SHARED=OFF -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF; }
# With the shared zlib: its own copy would clash with it at link time.
build_freetype() {
    cmake_lib "$1" "$2" "$3" -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
        -DFT_DISABLE_BROTLI=TRUE -DFT_REQUIRE_ZLIB=TRUE
}
build_sdl2() { cmake_lib "$1" "$2" "$3" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON -DSDL_THREADS=ON; }
# SDL2_image and SDL2_ttf install a pkg-config file only when built shared: ours, for the
# static library.
write_pc() { # install-dir name version requires library
    mkdir -p "$1/lib/pkgconfig"
    printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: %s\nDescription: %s for wasm\nVersion: %s\nRequires: %s\nLibs: -L${libdir} -l%s\nCflags: -I${includedir}/SDL2\n' \
        "$1" "$2" "$2" "$3" "$4" "$5" >"$1/lib/pkgconfig/$2.pc"
}
build_sdl2-image() {
    local off=()
    for f in AVIF BMP GIF JPG JXL LBM PCX PNM QOI SVG TGA TIF WEBP XCF XPM XV; do off+=("-DSDL2IMAGE_$f=OFF"); done
    cmake_lib "$1" "$2" "$3" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_SAMPLES=OFF \
        -DSDL2IMAGE_BACKEND_STB=OFF -DSDL2IMAGE_PNG=ON "${off[@]}" &&
        write_pc "$3" SDL2_image 2.6.3 "sdl2 libpng" SDL2_image
}
build_sdl2-ttf() {
    cmake_lib "$1" "$2" "$3" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF &&
        write_pc "$3" SDL2_ttf 2.20.1 "sdl2 freetype2" SDL2_ttf
}
build_box2d() { cmake_lib "$1" "$2" "$3" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF; }
# The toy's clips are WAV files: no codec libraries.
build_sndfile() {
    cmake_lib "$1" "$2" "$3" -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_EXTERNAL_LIBS=OFF \
        -DENABLE_MPEG=OFF -DENABLE_CPACK=OFF -DINSTALL_MANPAGES=OFF -DBUILD_REGTEST=OFF
}
build_pugixml() { cmake_lib "$1" "$2" "$3" -DPUGIXML_BUILD_TESTS=OFF; }
build_fmt() { cmake_lib "$1" "$2" "$3" -DFMT_TEST=OFF -DFMT_DOC=OFF; }
build_utf8proc() { cmake_lib "$1" "$2" "$3" -DUTF8PROC_ENABLE_TESTING=OFF; }
# OpenAL Soft: every playback backend off (the program renders through the loopback device
# into the browser's audio output). Its install step cannot export the formatting library it
# bundles, so the library, its headers and its pkg-config file are copied by hand; and a
# generator expression that this CMake (3.25) does not know is replaced by its target.
build_openal() {
    sed -i 's/\$<BUILD_LOCAL_INTERFACE:alsoft::fmt>/alsoft::fmt/g' "$1/CMakeLists.txt"
    local off=()
    for b in ALSA OSS PIPEWIRE PULSEAUDIO JACK PORTAUDIO SNDIO SOLARIS SDL2 SDL3 WAVE COREAUDIO WASAPI DSOUND WINMM OPENSL OBOE OTHERIO; do
        off+=("-DALSOFT_BACKEND_$b=OFF" "-DALSOFT_REQUIRE_$b=OFF")
    done
    cmake_lib "$1" "$2" "$3" -DLIBTYPE=STATIC -DALSOFT_UTILS=OFF -DALSOFT_EXAMPLES=OFF -DALSOFT_TESTS=OFF \
        -DALSOFT_RTKIT=OFF -DALSOFT_EAX=OFF -DALSOFT_INSTALL=OFF -DALSOFT_INSTALL_CONFIG=OFF \
        -DALSOFT_INSTALL_HRTF_DATA=OFF -DALSOFT_INSTALL_AMBDEC_PRESETS=OFF -DALSOFT_INSTALL_EXAMPLES=OFF \
        -DALSOFT_INSTALL_UTILS=OFF "${off[@]}" || return 1
    mkdir -p "$3/lib/pkgconfig" "$3/include" &&
        cp "$2"/*.a "$3/lib/" && cp -r "$1/include/AL" "$3/include/" &&
        sed "s|^Libs: .*|Libs: -L\${libdir} -lopenal $(cd "$2" && ls lib*.a | grep -v '^libopenal' | sed 's/^lib/-l/;s/\.a$//' | tr '\n' ' ')|" \
            "$2/openal.pc" >"$3/lib/pkgconfig/openal.pc"
}

# The recipe of a library: the text of its build function and of the shared steps, so that a
# changed recipe rebuilds as a changed version does.
recipe() { { declare -f "build_$1" cmake_lib; echo "$flags $emcc_version"; } | sha256sum | cut -c1-12; }

# Copies a library's installed files into the shared prefix; pkg-config files are made to
# name the shared prefix, so that CMake finds every library under one root, and to ask for
# what a static library needs in its turn (Libs.private joins Libs: nothing here is shared).
stage() { # install-dir
    cp -a "$1/." "$prefix/"
    (cd "$1" && find . -name '*.pc') | while read -r f; do
        awk -v from="$1" -v to="$prefix" '
            { gsub(from, to) }
            /^Libs\.private:/ { private = substr($0, 15); next }
            { lines[n++] = $0 }
            END { for (i = 0; i < n; i++) { if (lines[i] ~ /^Libs:/) lines[i] = lines[i] " " private; print lines[i] } }
        ' "$1/${f#./}" >"$prefix/${f#./}"
    done
}

elapsed() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }

stamps=""
for entry in "${libraries[@]}"; do
    read -r name package suite <<<"$entry"
    stamps+="$(cat "$cache/$name"-[0-9]*/done 2>/dev/null || echo none) "
done
if [ -f "$prefix/done" ] && [ "$(cat "$prefix/done")" = "$stamps" ]; then
    fresh_prefix=false
else
    fresh_prefix=true
    rm -rf "$prefix" && mkdir -p "$prefix/include" "$prefix/lib/cmake"
fi
total_start=$EPOCHREALTIME
index=0
for entry in "${libraries[@]}"; do
    read -r name package suite <<<"$entry"
    version=$(source_version "$package" "$suite")
    [ -n "$version" ] || { echo "web libraries: $package is not in Debian's $suite sources" >&2; exit 1; }
    dir=$cache/$name-${version//[:~]/_}
    stamp="$package=$version $(recipe "$name")"
    start=$EPOCHREALTIME
    if [ -f "$dir/done" ] && [ "$(cat "$dir/done")" = "$stamp" ]; then
        what="cached"
    else
        if ! $fresh_prefix; then # a library changes: every one is copied in again
            fresh_prefix=true
            rm -rf "$prefix" && mkdir -p "$prefix/include" "$prefix/lib/cmake"
            for done_entry in "${libraries[@]:0:$index}"; do
                read -r done_name _ <<<"$done_entry"
                stage "$(dirname "$(ls "$cache/$done_name"-[0-9]*/done)")/install"
            done
        fi
        rm -rf "$dir" "$cache/$name"-[0-9]*
        unpack "$package=$version" "$dir/work"
        if ! "build_$name" "$dir/work/src" "$dir/work/build" "$dir/install"; then
            tail -30 "$dir/work/build.log" >&2
            echo "web libraries: $name ($package $version) failed to build; the log: $dir/work/build.log" >&2
            exit 1
        fi
        echo "$stamp" >"$dir/done"
        rm -rf "$dir/work/src" "$dir/work/build"
        what="built"
    fi
    $fresh_prefix && stage "$dir/install"
    index=$((index + 1))
    printf 'web library %-11s %-24s %s in %5s s\n' "$name" "$version" "$what" "$(elapsed "$start")"
done

if ! $fresh_prefix; then
    printf 'web libraries ready in %s s: %s\n' "$(elapsed "$total_start")" "$prefix"
    exit 0
fi

# Header-only: Debian's headers, and the CMake packages that name them.
ln -sfn /usr/include/glm "$prefix/include/glm"
ln -sfn /usr/include/nlohmann "$prefix/include/nlohmann"
for pkg in glm nlohmann_json; do
    mkdir -p "$prefix/lib/cmake/$pkg"
    target=$([ $pkg = glm ] && echo glm::glm || echo nlohmann_json::nlohmann_json)
    cat >"$prefix/lib/cmake/$pkg/${pkg}Config.cmake" <<EOF
# Debian's $pkg headers (header-only), for the browser build.
if(NOT TARGET $target)
    add_library($target INTERFACE IMPORTED)
    set_target_properties($target PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "$prefix/include")
endif()
set(${pkg}_FOUND TRUE)
EOF
    version=$(dpkg-query -W -f='${Version}' "$([ $pkg = glm ] && echo libglm-dev || echo nlohmann-json3-dev)" | sed 's/-.*//;s/^[0-9]*://;s/+.*//')
    cat >"$prefix/lib/cmake/$pkg/${pkg}ConfigVersion.cmake" <<EOF
set(PACKAGE_VERSION "$version")
if(PACKAGE_FIND_VERSION VERSION_GREATER PACKAGE_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE FALSE)
else()
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
EOF
done
stamps=""
for entry in "${libraries[@]}"; do
    read -r name package suite <<<"$entry"
    stamps+="$(cat "$cache/$name"-[0-9]*/done) "
done
echo "$stamps" >"$prefix/done"
printf 'web libraries ready in %s s: %s\n' "$(elapsed "$total_start")" "$prefix"
