# Sourced by the scripts that build third-party parts from Debian's own source packages
# (scripts/parser-part for this machine, scripts/windows-parts for Windows). A part is
# installed into a folder of its own below "$cache/parts", named after its Debian version and
# a key of the recipe that built it, and reused as long as that folder is complete.
#
# The including script sets: cache (the cache folder), and defines build_<part> functions.

# A failing step inside $(...) fails the script too.
shopt -s inherit_errexit

log() { echo "$(basename "$0"): $*" >&2; }

# Runs a build step with its output in the part's log, shown only when the step fails.
logged() {
    "$@" >>"$part_log" 2>&1 || {
        tail -n 40 "$part_log" >&2
        log "failed: $*; the whole output is in $part_log"
        exit 1
    }
}

# The deb-src lines for the Debian archives this machine's apt already uses, read from its
# own sources (one-line .list files and deb822 .sources files), so that the scripts name no
# archive of their own. Only the entries of this machine's release are taken.
debian_source_lines() {
    local release
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    local lists=() sources=()
    [ -f /etc/apt/sources.list ] && lists+=(/etc/apt/sources.list)
    for f in /etc/apt/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
    for f in /etc/apt/sources.list.d/*.sources; do [ -f "$f" ] && sources+=("$f"); done
    if [ ${#lists[@]} -gt 0 ]; then
        # deb [options] uri suite component...
        sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "${lists[@]}"
    fi
    if [ ${#sources[@]} -gt 0 ]; then
        awk '
            function flush(   n, uris, suites, i, j, opts) {
                if (types ~ /(^| )deb( |$)/ && enabled != "no" && uri != "" && suite != "") {
                    opts = signed != "" ? "[signed-by=" signed "] " : ""
                    n = split(uri, uris, " "); split(suite, suites, " ")
                    for (i = 1; i <= n; i++)
                        for (j = 1; j in suites; j++)
                            print "deb-src " opts uris[i] " " suites[j] " " components
                }
                types = uri = suite = components = signed = enabled = ""
            }
            /^[[:space:]]*#/ { next }
            /^[[:space:]]*$/ { flush(); next }
            { key = tolower($1); sub(/^[^:]*:[[:space:]]*/, "") }
            key == "types:" { types = $0 } key == "uris:" { uri = $0 }
            key == "suites:" { suite = $0 } key == "components:" { components = $0 }
            key == "signed-by:" { signed = $0 } key == "enabled:" { enabled = $0 }
            END { flush() }' "${sources[@]}"
    fi | awk -v release="$release" '{
        for (i = 2; i <= NF; i++) if ($i !~ /^\[/ && $i !~ /^[a-z-]+=.*\]$/) break
        if ($(i + 1) ~ ("^" release "([-/]|$)")) print
    }'
}

# apt-get source through a source list of our own: the machine's apt settings stay as they are.
apt_options() {
    local apt_dir=$cache/apt
    echo "-o Dir::Etc::SourceList=$apt_dir/sources.list -o Dir::Etc::SourceParts=/dev/null"
    echo "-o Dir::State::Lists=$apt_dir/lists -o Dir::Cache=$apt_dir/cache -o APT::Sandbox::User=$(id -un)"
}

# Prints the folder of the unpacked source of a package=version spec, fetching it first.
fetch_source() {
    local spec=$1 into=$cache/src/$(part_version_name "$1") apt_dir=$cache/apt
    local options
    read -ra options <<<"$(apt_options | paste -sd' ')"
    if [ ! -e "$into/.unpacked" ]; then
        if ! compgen -G "$apt_dir/lists/*_Sources*" >/dev/null; then
            mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
            debian_source_lines >"$apt_dir/sources.list"
            if [ ! -s "$apt_dir/sources.list" ]; then
                log "this machine's apt sources name no archive of its Debian release"
                exit 1
            fi
            log "reading Debian's source lists"
            apt-get "${options[@]}" -qq update
        fi
        log "fetching the source of $spec"
        rm -rf "$into" && mkdir -p "$into"
        (cd "$into" && apt-get "${options[@]}" -qq source "$spec" >/dev/null)
        touch "$into/.unpacked"
    fi
    # the one folder apt-get source unpacked
    find "$into" -mindepth 1 -maxdepth 1 -type d
}

# name=epoch:version -> name-version (no epoch)
part_version_name() {
    local package=${1%%=*} version=${1#*=}
    echo "$package-${version#*:}"
}

# A short key of everything that decides how a part is built: the text of its build function
# and of every function that one calls, the files given (toolchain file, patches) and the
# versions of the commands given (compilers). A change to any of them gives a new folder, so
# a stale build is never reused. Fetching and logging decide nothing of the result.
recipe_key() {
    local part=$1 files=$2 commands=$3
    local recipe seen=" log logged fetch_source apt_options debian_source_lines part_version_name "
    local pending=("build_$part") f
    while [ ${#pending[@]} -gt 0 ]; do
        f=${pending[0]} && pending=("${pending[@]:1}")
        case $seen in *" $f "*) continue ;; esac
        seen="$seen$f "
        recipe+=$(declare -f "$f")
        for g in $(compgen -A function); do
            grep -qw -- "$g" <<<"$(declare -f "$f" | tail -n +2)" && pending+=("$g")
        done
    done
    {
        echo "$recipe"
        for f in $files; do cat "$f"; done
        for c in $commands; do "$c" --version | head -n 1; done
    } | sha256sum | cut -c1-12
}

built() { [ -e "$1/.complete" ]; }

# Builds one part unless it is already built; prints its folder.
# Usage: ensure_part <part> <package=version> "<recipe files>" "<compilers>" [build args...]
ensure_part() {
    local part=$1 spec=$2 files=$3 commands=$4 prefix
    shift 4
    prefix=$cache/parts/$(part_version_name "$spec")-$(recipe_key "$part" "$files" "$commands")
    if ! built "$prefix"; then
        part_log=$cache/logs/$(basename "$prefix").log
        mkdir -p "$cache/logs" && : >"$part_log"
        log "building $(basename "$prefix"), log: $part_log"
        rm -rf "$prefix"
        "build_$part" "$prefix" "$spec" "$@"
        touch "$prefix/.complete"
    fi
    echo "$prefix"
}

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
html_parser_patches=$(cd "$(dirname "${BASH_SOURCE[0]}")/../patches" && ls "$PWD"/html-parser-*.patch)
build_html_parser() {
    local prefix=$1 spec=$2 source build patch
    source=$(fetch_source "$spec")/gumbo-parser/src
    build=$cache/build/$(basename "$prefix")
    rm -rf "$build" "$prefix" && mkdir -p "$build" "$prefix/include" "$prefix/lib/pkgconfig"
    cp -r "$source" "$prefix/src"
    for patch in $html_parser_patches; do
        logged patch -s -d "$prefix/src" -p1 -i "$patch"
    done
    for c in "$prefix/src"/*.c; do
        logged nice -n 19 "$CC" -std=c99 -O2 -c "$c" -o "$build/$(basename "${c%.c}").o"
    done
    logged "$AR" rcs "$prefix/lib/libgumbo.a" "$build"/*.o
    cp "$prefix/src/gumbo.h" "$prefix/include/"
    cat >"$prefix/lib/pkgconfig/quorlen-html-parser.pc" <<PC
prefix=$prefix
srcdir=\${prefix}/src
Name: quorlen-html-parser
Description: HTML5 parser (gumbo, from Debian's ruby-nokogiri source)
Version: ${spec#*=}
Cflags: -I\${prefix}/include
Libs: -L\${prefix}/lib -lgumbo
PC
    rm -rf "$build"
}
