# Shared by the run and test commands: installs what the build needs, then configures and builds.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="${JOBS:-$(nproc)}"

PACKAGES=(
    build-essential cmake ninja-build ccache pkg-config clang lld clang-format libclang-rt-14-dev
    # The sanitizers name the functions of their reports (and match race suppressions) with it.
    llvm
    juce-modules-source rapidjson-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
    libcurl4-openssl-dev libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev
    libx11-dev libxtst-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxrender-dev libxcomposite-dev
    xvfb x11-utils imagemagick iproute2 fonts-dejavu-core
    # Clicks through the X server into Wine's desktop (the Windows installation, scripts/test-windows).
    xdotool
    # Programs that tests or the programs start (besides ip, Xvfb, xwininfo, import and cc above).
    unzip xdg-utils
    # The downloaders' test of an untrusted HTTPS server.
    openssl
    # Read at build time: the support form's countries (iso-codes) and cities (tzdata).
    iso-codes tzdata
    # The Windows cross-build and Wine to run its tests (scripts/test-windows); dpkg-dev unpacks the source
    # packages of the third-party libraries built for it.
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev wine wine64 fonts-wine dpkg-dev
)

install_packages() {
    local missing=()
    for p in "${PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

# build_targets BUILD_DIR [targets...]: builds a configured folder, only the targets when some are given.
build_targets() {
    local dir="$1"; shift
    export CCACHE_BASEDIR="$ROOT" CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
    # What ccache must overlook to cache compilations that use a precompiled header.
    export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
    if [ $# -gt 0 ]; then
        cmake --build "$dir" -j "$JOBS" --target "$@"
    else
        cmake --build "$dir" -j "$JOBS"
    fi
}

# configure_and_build BUILD_DIR [cmake options...] [-- build targets...]
configure_and_build() {
    local dir="$1"; shift
    local options=() targets=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    targets=("$@")
    cmake -S "$ROOT" -B "$dir" -G Ninja "${options[@]}"
    build_targets "$dir" "${targets[@]}"
}
