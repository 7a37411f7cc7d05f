#!/usr/bin/env bash
# The recipe of the parts built from Debian's sources (scripts/lib/debian-parts.bash), where
# it can go wrong quietly: keys that miss a changed input, source lines that get lost, paths
# with a blank, a pinned version that is gone, two runs at once. Needs no network: the parts
# built here are made up, and apt-get and apt-cache are stand-ins that say what the test wants.
set -euo pipefail

library=$(cd "$(dirname "$0")/../scripts/lib" && pwd)/debian-parts.bash
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # <what> <command>...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else echo "FAILED: $what" && failures=$((failures + 1)); fi
}

# Everything below a folder with a blank in its name.
root="$work/a folder"
cache="$root/cache"
recipes="$root/recipes"
mkdir -p "$cache" "$recipes" "$root/bin"
parts_script=debian-parts-test
# shellcheck source=../scripts/lib/debian-parts.bash
source "$library"

# --- source lines ---------------------------------------------------------------------------
release=$(. /etc/os-release && echo "$VERSION_CODENAME")
etc="$root/etc"
mkdir -p "$etc/sources.list.d"
cat >"$etc/sources.list" <<LIST
deb [arch=amd64 lang=none signed-by=/usr/share/keyrings/a.gpg] http://a.example/debian $release main
deb [ arch=amd64 ] http://b.example/debian $release-updates main contrib
deb http://c.example/debian older-release main
# deb http://d.example/debian $release main
deb-src http://e.example/debian $release main
LIST
cat >"$etc/sources.list.d/f.sources" <<SOURCES
Types: deb
URIs: http://f.example/debian
Suites: $release $release-security
Components: main
Signed-By: /usr/share/keyrings/f.gpg
SOURCES
lines=$(debian_source_lines "$etc")
expected="deb-src [arch=amd64 lang=none signed-by=/usr/share/keyrings/a.gpg] http://a.example/debian $release main
deb-src [ arch=amd64 ] http://b.example/debian $release-updates main contrib
deb-src [signed-by=/usr/share/keyrings/f.gpg] http://f.example/debian $release main
deb-src [signed-by=/usr/share/keyrings/f.gpg] http://f.example/debian $release-security main"
check "a source line with three bracket options is kept whole, other releases are left out" \
    test "$lines" = "$expected"

# --- keys -----------------------------------------------------------------------------------
# Two made-up parts: "base", and "top" built on it (its argument is base's folder). Each build
# counts itself in the part's folder.
cat >"$recipes/base.bash" <<'RECIPE'
build_base() {
    mkdir -p "$1" && echo "base $2" >"$1/made"
}
RECIPE
cat >"$recipes/top.bash" <<'RECIPE'
build_top() {
    mkdir -p "$1" && cp "$3/made" "$1/from-base"
}
RECIPE
echo "first" >"$root/a patch.patch"
build_base_part() {
    ensure_part base base=1.0-1 --recipes "$recipes/base.bash" --files "$root/a patch.patch" \
        --tools bash
}
build_top_part() { ensure_part top top=2.0-1 --recipes "$recipes/top.bash" -- "$1"; }

base=$(build_base_part)
top=$(build_top_part "$base")
check "a part in a folder with a blank is built, from the part it builds on" \
    test "$(cat "$top/from-base")" = "base base=1.0-1"
touch "$base/reused" "$top/reused"
check "an unchanged recipe gives the same folders, reused" \
    test "$(build_base_part)" = "$base" -a "$(build_top_part "$base")" = "$top" \
    -a -e "$base/reused" -a -e "$top/reused"

echo "# the recipe of base changed" >>"$recipes/base.bash"
changed_base=$(build_base_part)
check "a changed recipe file gives a new key" test "$changed_base" != "$base"
check "a part built on a changed part gets a new key" \
    test "$(build_top_part "$changed_base")" != "$top"

echo "second" >"$root/a patch.patch"
check "a changed patch gives a new key" test "$(build_base_part)" != "$changed_base"

helper() { :; }
cat >"$recipes/uses-helper.bash" <<'RECIPE'
build_uses_helper() { mkdir -p "$1" && helper; }
RECIPE
check "a build knows nothing but its recipe files, so no unnamed input goes unhashed" \
    eval '! (ensure_part uses_helper helper=1 --recipes "$recipes/uses-helper.bash") 2>/dev/null'

# --- two runs at once --------------------------------------------------------------------
# A part whose build counts itself and then waits for a go: a second run started while the
# first one builds must neither build beside it nor take its folder away.
slow="$root/slow"
mkdir -p "$slow"
cat >"$recipes/slow.bash" <<'RECIPE'
build_slow() {
    echo built >>"$3/builds"
    until [ -e "$3/go" ]; do sleep 0.05; done
    mkdir -p "$1" && touch "$1/made"
}
RECIPE
build_slow_part() { ensure_part slow slow=1.0-1 --recipes "$recipes/slow.bash" -- "$slow"; }
builds() { wc -l <"$slow/builds"; }
build_slow_part >"$slow/first" 2>/dev/null &
first=$!
until [ -e "$slow/builds" ]; do sleep 0.05; done
build_slow_part >"$slow/second" 2>"$slow/second.log" &
second=$!
# The second run either says it waits or, wrongly, builds too.
until grep -q "waiting" "$slow/second.log" || [ "$(builds)" -gt 1 ]; do sleep 0.05; done
touch "$slow/go"
statuses=0
wait "$first" || statuses=$?
wait "$second" || statuses=$?
check "a second run while the first builds waits, then reuses the first one's part" \
    test "$statuses" = 0 -a "$(builds)" = 1 -a "$(cat "$slow/second")" = "$(cat "$slow/first")" \
    -a -e "$(cat "$slow/first")/made"

# --- apt, with a blank in every path of its own ---------------------------------------------
check "apt's own folders keep the blank" \
    test "$(apt_of_ours apt-config dump | sed -n 's/^Dir::State::Lists "\(.*\)";$/\1/Ip')" \
    = "$cache/apt/lists"

# Stand-ins: apt-get update counts the refreshes; apt-cache names the versions of versions.
cat >"$root/bin/apt-get" <<'STANDIN'
#!/bin/sh
case " $* " in *" update "*) echo x >>"$APT_STANDIN/updates" ;; esac
STANDIN
cat >"$root/bin/apt-cache" <<'STANDIN'
#!/bin/sh
sed 's/^/Version: /' "$APT_STANDIN/versions"
STANDIN
chmod +x "$root/bin/apt-get" "$root/bin/apt-cache"
export APT_STANDIN="$root/bin"
pins="$root/pins"
printf 'one=one=1.0-1\nother=other=3.0-1\n' >"$pins"
refreshes() { [ -e "$APT_STANDIN/updates" ] && wc -l <"$APT_STANDIN/updates" || echo 0; }
lists_read_before_this_run() { mkdir -p "$cache/apt" && echo $((parts_run_started - 100)) >"$cache/apt/lists-read"; }

(
    PATH="$root/bin:$PATH"
    parts_pin_files=("$pins")
    debian_source_lines() { echo "deb-src http://a.example/debian $release main"; }

    lists_read_before_this_run
    echo "1.0-1" >"$APT_STANDIN/versions"
    check "a listed version needs no refresh" \
        eval '(require_listed one=1.0-1) && test "$(refreshes)" = 0'

    lists_read_before_this_run
    echo "3.0-0" >"$APT_STANDIN/versions"
    # the archive names the new version only once the lists are read anew
    cat >"$root/bin/apt-get" <<'STANDIN'
#!/bin/sh
case " $* " in *" update "*) echo x >>"$APT_STANDIN/updates" && echo 3.0-1 >"$APT_STANDIN/versions" ;; esac
STANDIN
    check "a version added after the lists were read is found after one refresh" \
        eval '(require_listed other=3.0-1) 2>/dev/null && test "$(refreshes)" = 1'

    echo "1.0-2" >"$APT_STANDIN/versions"
    rm -f "$APT_STANDIN/updates"
    cat >"$root/bin/apt-get" <<'STANDIN'
#!/bin/sh
case " $* " in *" update "*) echo x >>"$APT_STANDIN/updates" ;; esac
STANDIN
    lists_read_before_this_run
    message=$( (require_listed one=1.0-1) 2>&1 || true)
    check "a version gone from the archive refreshes the lists once" test "$(refreshes)" = 1
    check "then the message names the archive's version and the line to change" \
        eval '[[ $message == *"has: 1.0-2"*"$pins:1"* ]]'
    rm -f "$APT_STANDIN/updates"
    message=$( (require_listed one=1.0-1) 2>&1 || true)
    check "lists read in this run are not read again" test "$(refreshes)" = 0
    exit $failures
) || failures=$?

if [ "$failures" -gt 0 ]; then
    echo "$failures failed"
    exit 1
fi
