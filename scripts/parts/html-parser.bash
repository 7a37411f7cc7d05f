# The HTML parser kept inside Debian's ruby-nokogiri source (the maintained successor of
# gumbo 0.10), as a static library with a pkg-config file of its own name, so that no other
# gumbo on the machine can be taken for it. Its sources, patched, are installed too
# (variable srcdir), for the fuzz targets to compile instrumented. The patches
# (scripts/patches/html-parser-*.patch) close what the parser's own limits leave open: the
# attribute limit holds for the attributes that repeated <html> and <body> tags merge into
# one element, a limit on the elements of a document bounds the formatting elements that
# every run of text re-opens, and the name of a tag cut off by the end of the page is freed.
# CC and AR name the compiler and archiver.
html_parser_spec=ruby-nokogiri=1.13.10+dfsg-2
html_parser_patches=("$(cd "$(dirname "${BASH_SOURCE[0]}")/../patches" && pwd)"/html-parser-*.patch)

build_html_parser() {
    local prefix=$1 spec=$2 source build patch c
    source=$(fetch_source "$spec")/gumbo-parser/src
    build=$cache/build/$(basename "$prefix")
    rm -rf "$build" "$prefix" && mkdir -p "$build" "$prefix/include" "$prefix/lib/pkgconfig"
    cp -r "$source" "$prefix/src"
    for patch in "${html_parser_patches[@]}"; do
        logged patch -s -d "$prefix/src" -p1 -i "$patch"
    done
    for c in "$prefix/src"/*.c; do
        logged nice -n 19 "$CC" -std=c99 -O2 -c "$c" -o "$build/$(basename "${c%.c}").o"
    done
    logged "$AR" rcs "$prefix/lib/libgumbo.a" "$build"/*.o
    cp "$prefix/src/gumbo.h" "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/quorlen-html-parser.pc" <<PC
prefix="$prefix"
srcdir=\${prefix}/src
Name: quorlen-html-parser
Description: HTML5 parser (gumbo, from Debian's ruby-nokogiri source)
Version: ${spec#*=}
Cflags: -I"\${prefix}/include"
Libs: -L"\${prefix}/lib" -lgumbo
PC
    rm -rf "$build"
}
