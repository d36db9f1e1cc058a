# Installs the Debian packages the build needs, if any are missing. Sourced by
# scripts/run and scripts/test; safe to run again and again.
fd_install_deps() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "need root or sudo to install ${missing[*]}" >&2; return 1; }
        sudo="sudo"
    fi
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# The window front-end: SDL2 and SDL2_mixer, OpenGL through libepoxy with Mesa's EGL and
# software renderer (so screenshots work off screen, with no X server), Dear ImGui, stb,
# the DejaVu Sans font and the Material Design icon font.
# The music's instruments: our scores play through FluidSynth (its library, fed through the
# mixer's music hook, so the outgoing and incoming pieces overlap in a cross-fade) with a
# General MIDI soundfont (TimGM6mb, held whole in memory at about 19 MB; FluidR3, about 160 MB,
# the fallback).
FD_FRONTEND_PACKAGES=(libsdl2-dev libsdl2-mixer-dev libepoxy-dev libegl-dev libgl-dev libegl-mesa0
                      libgl1-mesa-dri libimgui-dev libstb-dev fonts-dejavu-core
                      fonts-material-design-icons-iconfont libfluidsynth-dev fluid-soundfont-gm timgm6mb-soundfont)
# Bullet: the collision world (broadphase, sweeps, triangle meshes); Recast/Detour: navigation;
# librsvg2-bin renders the icon's PNG sizes from its SVG at build time; GLib's network monitor
# tells whether the player is online without a packet of ours; xxHash keys the stored scenes
# by their files' contents.
FD_BUILD_PACKAGES=(build-essential cmake pkg-config libyaml-cpp-dev libbullet-dev librecast-dev librsvg2-bin libglib2.0-dev libxxhash-dev
                   "${FD_FRONTEND_PACKAGES[@]}")
# appstream and desktop-file-utils check the metainfo and the desktop entry as desktops read them.
# sox turns the tests' recorded mixes into WAV files and pictures of their spectrum, to listen and look.
FD_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev appstream desktop-file-utils sox)
# The fuzz targets (fuzz/): libFuzzer with AddressSanitizer and UndefinedBehaviorSanitizer
# need clang; Debian 12's clang 14 cannot compile the library headers we use, clang 16 can.
FD_FUZZ_PACKAGES=(clang-16 libclang-rt-16-dev)
