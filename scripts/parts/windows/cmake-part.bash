# Builds, for Windows, a part whose source builds with CMake, with the MinGW-w64 toolchain
# file, in Release, into the part's folder. Usage: cmake_part <source> <prefix> [cmake option]...
windows_toolchain=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)/cmake/mingw-w64-x86_64.cmake

cmake_part() {
    local source=$1 prefix=$2 build
    shift 2
    build=$cache/build/$(basename "$prefix")
    rm -rf "$build"
    logged nice -n 19 cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$windows_toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" "$@"
    logged nice -n 19 cmake --build "$build" -j "$(nproc)"
    logged cmake --install "$build"
    rm -rf "$build"
}
