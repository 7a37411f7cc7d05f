# A static zlib, compiled by hand: Debian's zlib source leaves out the win32 folder that
# zlib's own CMake build wants for its DLL.
build_zlib() {
    local prefix=$1 spec=$2 source build c
    source=$(fetch_source "$spec")
    build=$cache/build/$(basename "$prefix")
    rm -rf "$build" && mkdir -p "$build" "$prefix/include" "$prefix/lib"
    for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast \
             inflate inftrees trees uncompr zutil; do
        logged nice -n 19 x86_64-w64-mingw32-gcc -O2 -c "$source/$c.c" -o "$build/$c.o"
    done
    logged x86_64-w64-mingw32-ar rcs "$prefix/lib/libz.a" "$build"/*.o
    cp "$source/zlib.h" "$source/zconf.h" "$prefix/include/"
    rm -rf "$build"
}
