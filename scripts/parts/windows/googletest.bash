build_googletest() {
    local prefix=$1 spec=$2 source
    source=$(fetch_source "$spec")
    QUORLEN_WINDOWS_PARTS="" cmake_part "$source" "$prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
}
