# Sourced by the scripts that build third-party parts from Debian's own source packages
# (scripts/parser-part for this machine, scripts/windows-parts for Windows). A part is
# installed into a folder of its own below "$cache/parts", named after its Debian version and
# a key of its recipe, and reused as long as that folder is complete.
#
# A part's recipe is named in full where it is built (ensure_part): the recipe files that
# define its build (scripts/parts/...), the other files it builds with (patches, toolchain
# file), the tools whose versions count (compilers) and the arguments it is built with (the
# folders of the parts it builds on, whose names hold their keys). All of them go into the
# key, and the build runs in a fresh shell that knows only those recipe files and this
# library, so that whatever a build uses is part of its key. This library fetches sources and
# logs; it decides nothing of what a build makes.
#
# The including script sets cache (the cache folder).

# A failing step inside $(...) fails the script too.
shopt -s inherit_errexit

parts_library=$(realpath "${BASH_SOURCE[0]}")
parts_script=${parts_script:-$(basename "$0")}
# The script that pins the versions, named when a pinned version is gone.
parts_caller=${parts_caller:-$(realpath "$0")}
parts_pin_files=("$parts_caller")
# The lists of Debian's sources are refreshed at most once in a run of the including script.
parts_run_started=${parts_run_started:-$(date +%s)}

log() { echo "$parts_script: $*" >&2; }

# Runs a build step with its output in the part's log, shown only when the step fails.
logged() {
    "$@" >>"$part_log" 2>&1 || {
        tail -n 40 "$part_log" >&2
        log "failed: $*; the whole output is in $part_log"
        exit 1
    }
}

# The deb lines of one-line apt sources (.list files) as deb-src lines, options kept whole:
# deb [option=value ...] uri suite component...
deb_lines_as_source_lines() {
    sed -n 's/^[[:space:]]*deb[[:space:]]\+/deb-src /p' "$@"
}

# The deb entries of deb822 apt sources (.sources files) as one-line deb-src lines.
deb822_as_source_lines() {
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
        END { flush() }' "$@"
}

# The source lines (on standard input) whose suite belongs to the given release: the suite
# follows the address, which follows the options in brackets, however many they are.
lines_of_release() {
    awk -v release="$1" '{
        i = 2
        if ($i ~ /^\[/) {
            while (i < NF && $i !~ /\]$/) i++
            i++
        }
        if ($(i + 1) ~ ("^" release "([-/]|$)")) print
    }'
}

# The deb-src lines for the Debian archives this machine's apt already uses, read from its
# own sources, so that the scripts name no archive of their own. Only the entries of this
# machine's release are taken. Usage: debian_source_lines <apt settings folder, /etc/apt>
debian_source_lines() {
    local etc=$1 release lists=() sources=() f
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    [ -f "$etc/sources.list" ] && lists+=("$etc/sources.list")
    for f in "$etc"/sources.list.d/*.list; do [ -f "$f" ] && lists+=("$f"); done
    for f in "$etc"/sources.list.d/*.sources; do [ -f "$f" ] && sources+=("$f"); done
    {
        [ ${#lists[@]} -eq 0 ] || deb_lines_as_source_lines "${lists[@]}"
        [ ${#sources[@]} -eq 0 ] || deb822_as_source_lines "${sources[@]}"
    } | lines_of_release "$release"
}

# Runs apt-get or apt-cache with a source list, lists and cache of our own, below the cache
# folder: the machine's apt settings stay as they are.
apt_of_ours() {
    local tool=$1 dir=$cache/apt
    shift
    "$tool" -o "Dir::Etc::SourceList=$dir/sources.list" -o Dir::Etc::SourceParts=/dev/null \
        -o "Dir::State::Lists=$dir/lists" -o "Dir::Cache=$dir/cache" \
        -o "APT::Sandbox::User=$(id -un)" "$@"
}

# Reads Debian's source lists anew, from the machine's apt sources as they are now.
refresh_source_lists() {
    local dir=$cache/apt
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    debian_source_lines /etc/apt >"$dir/sources.list"
    if [ ! -s "$dir/sources.list" ]; then
        log "this machine's apt sources name no archive of its Debian release"
        exit 1
    fi
    log "reading Debian's source lists"
    apt_of_ours apt-get -qq update
    date +%s >"$dir/lists-read"
}

# The versions of a source package that the lists name, one a line.
listed_versions() {
    apt_of_ours apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' |
        sort -u
}

# Makes sure the lists name a package=version: they are read when there are none, and once
# more in this run when the version is missing (it may have come out after they were read).
# Fails naming the versions the archive has and the line that pins the one asked for.
require_listed() {
    local spec=$1 package=${1%%=*} version=${1#*=} read_at=0
    [ -s "$cache/apt/lists-read" ] && read_at=$(cat "$cache/apt/lists-read")
    [ "$read_at" -gt 0 ] || { refresh_source_lists && read_at=$(date +%s); }
    listed_versions "$package" | grep -qxF -- "$version" && return
    if [ "$read_at" -lt "$parts_run_started" ]; then
        refresh_source_lists
        listed_versions "$package" | grep -qxF -- "$version" && return
    fi
    local available pinned
    available=$(listed_versions "$package" | paste -sd' ')
    pinned=$(grep -nF -- "$spec" "${parts_pin_files[@]}" /dev/null | head -n 1 | cut -d: -f1,2)
    log "Debian's archive has no $package $version (it has: ${available:-no version at all});" \
        "change the line that pins it, ${pinned:-which names $spec}"
    exit 1
}

# Prints the folder of the unpacked source of a pinned package=version, fetching it first.
fetch_source() {
    local spec=$1 into
    into=$cache/src/$(part_version_name "$1")
    if [ ! -e "$into/.unpacked" ]; then
        require_listed "$spec"
        log "fetching the source of $spec"
        rm -rf "$into" && mkdir -p "$into"
        (cd "$into" && apt_of_ours apt-get -qq source "$spec" >/dev/null)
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

# A short key of a part's recipe: its name and source, each file by name and content, each
# tool by its version, and each build argument.
recipe_key() {
    local part=$1 spec=$2 mode=files item
    shift 2
    {
        printf 'part %s\nsource %s\n' "$part" "$spec"
        for item in "$@"; do
            case $mode:$item in
                *:--files | *:--tools | *:--arguments) mode=${item#--} ;;
                files:*) printf 'file %s\n' "$(basename "$item")" && cat "$item" ;;
                tools:*) printf 'tool %s\n' "$("$item" --version | head -n 1)" ;;
                arguments:*) printf 'argument %s\n' "$item" ;;
            esac
        done
    } | sha256sum | cut -c1-12
}

built() { [ -e "$1/.complete" ]; }

# One build at a time in a cache: two runs that build the same part at once build into the
# same folders and spoil each other's. The lock is held until the including script (or the
# $(...) that ensure_part runs in) ends; a build waits for it, then looks again.
hold_cache_lock() {
    [ -z "${parts_lock_fd:-}" ] || return 0
    mkdir -p "$cache"
    exec {parts_lock_fd}>"$cache/.lock"
    if ! flock -n "$parts_lock_fd"; then
        log "another build is using $cache; waiting for it to end"
        flock "$parts_lock_fd"
    fi
}

# Builds one part unless it is already built; prints its folder.
# Usage: ensure_part <part> <package=version> --recipes <file>... [--files <file>...]
#                    [--tools <command>...] [-- <build argument>...]
# The recipe files define build_<part>, which is called with the part's folder, the pinned
# package=version and the build arguments; they and the other files count by their content,
# the tools by their version.
ensure_part() {
    local part=$1 spec=$2 mode="" item recipes=() files=() tools=() arguments=()
    shift 2
    for item in "$@"; do
        case $mode:$item in
            arguments:*) arguments+=("$item") ;;
            *:--) mode=arguments ;;
            *:--recipes | *:--files | *:--tools) mode=${item#--} ;;
            recipes:*) recipes+=("$item") ;;
            files:*) files+=("$item") ;;
            tools:*) tools+=("$item") ;;
            *) log "ensure_part $part: $item follows none of --recipes, --files, --tools, --" && exit 2 ;;
        esac
    done
    if [ ${#recipes[@]} -eq 0 ]; then
        log "ensure_part $part: no recipe file given" && exit 2
    fi
    local key prefix
    key=$(recipe_key "$part" "$spec" --files "${recipes[@]}" "${files[@]}" \
        --tools "${tools[@]}" --arguments "${arguments[@]}")
    prefix=$cache/parts/$(part_version_name "$spec")-$key
    built "$prefix" || hold_cache_lock
    if ! built "$prefix"; then
        part_log=$cache/logs/$(basename "$prefix").log
        mkdir -p "$cache/logs" && : >"$part_log"
        log "building $(basename "$prefix"), log: $part_log"
        rm -rf "$prefix"
        # A shell that knows the library and the recipe files, and nothing else of ours.
        if ! cache=$cache part_log=$part_log parts_script=$parts_script parts_caller=$parts_caller \
            parts_run_started=$parts_run_started bash -c '
            set -euo pipefail
            source "$1"
            shift
            recipes=()
            while [ "$1" != -- ]; do recipes+=("$1") && shift; done
            parts_pin_files=("$parts_caller" "${recipes[@]}")
            for recipe in "${recipes[@]}"; do source "$recipe"; done
            part=$2
            shift 2
            "build_$part" "$@"' build-part "$parts_library" "${recipes[@]}" -- "$part" \
            "$prefix" "$spec" "${arguments[@]}"; then
            log "building $(basename "$prefix") failed; its log: $part_log"
            exit 1
        fi
        touch "$prefix/.complete"
    fi
    echo "$prefix"
}
