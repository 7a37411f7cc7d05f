# cpp-httplib, header only, with a pkg-config file that adds zlib (the folder of the zlib
# part is its argument).
build_httplib() {
    local prefix=$1 spec=$2 zlib_prefix=$3 source
    source=$(fetch_source "$spec")
    mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
    cp "$source/httplib.h" "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/cpp-httplib.pc" <<EOF_PC
prefix="$prefix"
zlib="$zlib_prefix"
Name: cpp-httplib
Description: HTTP server and client, header only
Version: ${spec#*=}
Cflags: -I"\${prefix}/include" -I"\${zlib}/include" -DCPPHTTPLIB_ZLIB_SUPPORT
Libs: -lws2_32 -L"\${zlib}/lib" -lz
EOF_PC
}
