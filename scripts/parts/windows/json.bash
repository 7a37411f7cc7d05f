build_json() {
    local prefix=$1 spec=$2 source
    source=$(fetch_source "$spec")
    QUORLEN_WINDOWS_PARTS="" cmake_part "$source" "$prefix" -DJSON_BuildTests=OFF -DJSON_Install=ON
}
