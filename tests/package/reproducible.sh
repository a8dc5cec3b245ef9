#!/usr/bin/env bash
# Builds the Debian package twice from the committed HEAD and checks that both are the same
# bytes. Each build is of the program alone (no tests), from a clone of its own at a path of its
# own, made at its own time, with its own umask, locale and time zone, and no SOURCE_DATE_EPOCH
# given: the package's times must come from the commit. Checks too that every time in the
# package is the commit's, and that neither clone's path is in its unstripped program. Prints the
# two packages' SHA-256 sums and what it took.
set -euo pipefail
start=$SECONDS
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$source_dir" rev-parse HEAD)
commit_time=$(git -C "$source_dir" log -1 --format=%ct "$commit")
work=$(mktemp -d /var/tmp/varnex-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# build CLONE UMASK LOCALE TIME_ZONE
build() {
    local clone=$1
    mkdir -p "$(dirname "$clone")"
    git clone --quiet --no-checkout "$source_dir" "$clone"
    (
        umask "$2"
        git -C "$clone" checkout --quiet --detach "$commit"
        cd "$clone"
        if ! env -u SOURCE_DATE_EPOCH LC_ALL="$3" TZ="$4" VARNEX_BUILD_DIR=build \
            scripts/build.sh -DVARNEX_TESTS=OFF >build.log 2>&1 ||
            ! (cd build && env -u SOURCE_DATE_EPOCH LC_ALL="$3" TZ="$4" cpack -G DEB) \
                >>build.log 2>&1; then
            cat build.log >&2
            exit 1
        fi
    )
    # The unstripped program names neither this clone nor the other.
    if grep -q -a -F -e "$work" -e "$clone" "$clone/build/app/varnex"; then
        echo "$clone/build/app/varnex holds the path it was built at" >&2
        exit 1
    fi
    echo "built in $clone (umask $2, LC_ALL=$3, TZ=$4)"
}
build "$work/one" 0022 C.UTF-8 UTC
build "$work/second/a/longer/path" 0077 C XST-14

one=$(ls "$work"/one/build/varnex_*.deb)
two=$(ls "$work"/second/a/longer/path/build/varnex_*.deb)
sha256sum "$one" "$two"
expected=$(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')
times=$(dpkg-deb --fsys-tarfile "$one" | tar -t -v --full-time --utc | awk '{ print $4, $5 }' |
    sort -u)
if [ "$times" != "$expected" ]; then
    echo "times in the package other than the commit's ($expected):" >&2
    grep -vxF "$expected" <<<"$times" >&2
    exit 1
fi
if ! cmp -s "$one" "$two"; then
    echo "the two packages differ:" >&2
    diff <(dpkg-deb -I "$one"; dpkg-deb -c "$one") <(dpkg-deb -I "$two"; dpkg-deb -c "$two") >&2 ||
        true
    cmp "$work"/one/build/app/varnex "$work"/second/a/longer/path/build/app/varnex >&2 || true
    exit 1
fi
echo "reproducible: the same package twice, its times the commit's ($expected UTC)," \
    "in $((SECONDS - start)) s"
