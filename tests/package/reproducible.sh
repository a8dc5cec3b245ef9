#!/usr/bin/env bash
# Builds what the project ships twice from the committed HEAD and checks that both builds are
# the same bytes:
#   tests/package/reproducible.sh deb   the Debian package (the program alone, no tests);
#   tests/package/reproducible.sh exe   varnex.exe and its installer, varnex-setup.exe
#                                       (scripts/windows.sh, against the cached Qt).
# Each build is from a clone of its own at a path of its own, made at its own time, with its own
# umask, locale and time zone, and no SOURCE_DATE_EPOCH given: the times must come from the
# commit. The package's second build is made in another build folder ("out/deb" for "build"),
# and with build flags asked for in the builder's environment and in a buildflags.conf of the
# builder's, which dpkg-buildflags would add and the project's build must not take. Checks too
# that neither clone's path is in what it built (for the package, in its unstripped program)
# and, for the package, that every time in it is the commit's. Prints the two builds' SHA-256
# sums and what it took.
set -euo pipefail
start=$SECONDS
what=${1:-}
case $what in
deb | exe) ;;
*) echo "usage: $0 deb|exe" >&2; exit 2 ;;
esac
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
commit=$(git -C "$source_dir" rev-parse HEAD)
commit_time=$(git -C "$source_dir" log -1 --format=%ct "$commit")
work=$(mktemp -d /var/tmp/varnex-reproducible.XXXXXX)
trap 'rm -rf "$work"' EXIT

# In a clone, as given: the package, or the Windows build.
make_deb() {
    scripts/build.sh -DVARNEX_TESTS=OFF && (cd "$VARNEX_BUILD_DIR" && cpack -G DEB)
}
make_exe() {
    scripts/windows.sh
}

# build CLONE UMASK LOCALE TIME_ZONE BUILD_FOLDER [VARIABLE=VALUE...]
build() {
    local clone=$1 mask=$2 locale=$3 zone=$4 folder=$5
    shift 5
    mkdir -p "$(dirname "$clone")"
    git clone --quiet --no-checkout "$source_dir" "$clone"
    (
        umask "$mask"
        git -C "$clone" checkout --quiet --detach "$commit"
        cd "$clone"
        export LC_ALL=$locale TZ=$zone VARNEX_BUILD_DIR=$folder "$@"
        unset SOURCE_DATE_EPOCH
        if ! "make_$what" >build.log 2>&1; then
            cat build.log >&2
            exit 1
        fi
    )
    echo "built in $clone/$folder (umask $mask, LC_ALL=$locale, TZ=$zone${*:+, $*})"
}
one=$work/one
two=$work/second/a/longer/path
build "$one" 0022 C.UTF-8 UTC build
if [ "$what" = deb ]; then
    mkdir -p "$work/config/dpkg"
    echo "APPEND CXXFLAGS -fno-omit-frame-pointer" >"$work/config/dpkg/buildflags.conf"
    build "$two" 0077 C XST-14 out/deb DEB_CXXFLAGS_APPEND=-fno-plt \
        DEB_LDFLAGS_APPEND=-Wl,--as-needed DEB_BUILD_OPTIONS=noopt XDG_CONFIG_HOME="$work/config"
else
    build "$two" 0077 C XST-14 build
fi

if [ "$what" = deb ]; then
    products=("$one"/build/varnex_*.deb "$two"/out/deb/varnex_*.deb)
    programs=("$one/build/app/varnex" "$two/out/deb/app/varnex")
else
    products=("$one/build-windows/app/varnex.exe" "$two/build-windows/app/varnex.exe")
    programs=("${products[@]}")
    setups=("$one/build-windows/app/varnex-setup.exe" "$two/build-windows/app/varnex-setup.exe")
fi
sha256sum "${products[@]}" ${setups:+"${setups[@]}"}
for program in "${programs[@]}"; do
    if grep -q -a -F "$work" "$program"; then
        echo "$program holds the path it was built at" >&2
        exit 1
    fi
done
if [ "$what" = deb ]; then
    expected=$(date -u -d "@$commit_time" '+%Y-%m-%d %H:%M:%S')
    times=$(dpkg-deb --fsys-tarfile "${products[0]}" | tar -t -v --full-time --utc |
        awk '{ print $4, $5 }' | sort -u)
    if [ "$times" != "$expected" ]; then
        echo "times in the package other than the commit's ($expected UTC):" >&2
        grep -vxF "$expected" <<<"$times" >&2
        exit 1
    fi
fi
if ! cmp "${products[@]}"; then
    if [ "$what" = deb ]; then
        diff <(dpkg-deb -I "${products[0]}" && dpkg-deb -c "${products[0]}") \
            <(dpkg-deb -I "${products[1]}" && dpkg-deb -c "${products[1]}") >&2 || true
        cmp "${programs[@]}" >&2 || true
    fi
    # Where the two builds part: the first generated sources and objects that differ.
    builds=("$(dirname "$(dirname "${programs[0]}")")" "$(dirname "$(dirname "${programs[1]}")")")
    (cd "${builds[0]}" && find . -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.o' -o -name '*.obj' \) |
        sort | while read -r f; do
            cmp -s "$f" "${builds[1]}/$f" || echo "differs: $f"
        done | head -n 20) >&2
    echo "the two builds differ" >&2
    exit 1
fi
# The installer holds the program packed, and dates it at the commit's time.
if [ "$what" = exe ] && ! cmp "${setups[@]}"; then
    echo "the two builds' installers differ" >&2
    exit 1
fi
echo "reproducible: the same $what twice from $(git -C "$source_dir" log -1 --format=%h)," \
    "in $((SECONDS - start)) s"
