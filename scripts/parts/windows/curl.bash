# libcurl as a DLL, with zlib (the folder of the zlib part is its argument).
build_curl() {
    local prefix=$1 spec=$2 zlib_prefix=$3 source
    source=$(fetch_source "$spec")
    # Plain HTTP is what the course site needs; Schannel comes with Windows, so HTTPS is free.
    QUORLEN_WINDOWS_PARTS=$zlib_prefix cmake_part "$source" "$prefix" \
        -DBUILD_SHARED_LIBS=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DENABLE_MANUAL=OFF \
        -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF -DCURL_ZLIB=ON \
        -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF \
        -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DENABLE_UNIX_SOCKETS=OFF
}
