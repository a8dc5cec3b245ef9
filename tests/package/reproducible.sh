#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Builds what the project ships twice from the committed HEAD and checks that both builds are
# the same bytes:
#   tests/package/reproducible.sh deb [BUILT]     the Debian package (the program alone, no tests);
#   tests/package/reproducible.sh arm64|armhf [BUILT]
#                                                 a Raspberry Pi's package (scripts/linux-cross.sh);
#   tests/package/reproducible.sh exe [BUILT]     varnex.exe, its installer, varnex-setup.exe, and
#                                                 the portable zip (scripts/windows.sh, against
#                                                 the cached Qt).
# Each build is from a clone of its own at a path of its own, made at its own time, with its own
# umask, locale and time zone, and no SOURCE_DATE_EPOCH given: the times must come from the
# commit. A package's second build is made in another build folder ("out/deb" for "build"),
# and with build flags asked for in the builder's environment and in a buildflags.conf of the
# builder's, which dpkg-buildflags would add and the project's build must not take. Checks too
# that no build's path is in what it built (for a package, in its unstripped program) and, for a
# package, that every time in it is the commit's. Prints the two builds' SHA-256 sums and what it
# took.
# With BUILT, the package or .exe this checkout's own build made (this checkout must then be the
# committed HEAD, unchanged), that is the first build, and only the second is made: it proves the
# same, for one build less.
set -euo pipefail
start=$SECONDS
what=${1:-}
built=${2:-}
case $what in
deb | exe | arm64 | armhf) ;;
*) echo "usage: $0 deb|exe|arm64|armhf [BUILT]" >&2; exit 2 ;;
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
make_arm64() {
    scripts/linux-cross.sh arm64
}
make_armhf() {
    scripts/linux-cross.sh armhf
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
# Where each build is and what it made: the folder it was built in, its products, its programs.
package() { [ "$what" != exe ]; }
folder() { # FIRST_OR_SECOND
    case $what-$1 in
    deb-one) echo build ;;
    deb-two) echo out/deb ;;
    exe-*) echo build-windows ;;
    *-one) echo "build-$what" ;;
    *-two) echo "out/$what" ;;
    esac
}
one=$work/one
two=$work/second/a/longer/path
if [ -n "$built" ]; then
    if [ -n "$(git -C "$source_dir" status --porcelain --untracked-files=no)" ]; then
        echo "$source_dir has changes not committed: its build is not the commit's" >&2
        exit 1
    fi
    built=$(realpath "$built")
    one=$source_dir
    # The build folder the given product lies in, relative to this checkout.
    one_folder=$(dirname "${built#"$source_dir"/}")
    [ "$what" = exe ] && one_folder=$(dirname "$one_folder")
    echo "first build: $built, this checkout's"
else
    one_folder=$(folder one)
    build "$one" 0022 C.UTF-8 UTC "$one_folder"
fi
two_folder=$(folder two)
if package; then
    mkdir -p "$work/config/dpkg"
    echo "APPEND CXXFLAGS -fno-omit-frame-pointer" >"$work/config/dpkg/buildflags.conf"
    build "$two" 0077 C XST-14 "$two_folder" DEB_CXXFLAGS_APPEND=-fno-plt \
        DEB_LDFLAGS_APPEND=-Wl,--as-needed DEB_BUILD_OPTIONS=noopt XDG_CONFIG_HOME="$work/config"
else
    build "$two" 0077 C XST-14 "$two_folder"
fi

if package; then
    products=("$one/$one_folder"/varnex_*.deb "$two/$two_folder"/varnex_*.deb)
    programs=("$one/$one_folder/app/varnex" "$two/$two_folder/app/varnex")
else
    products=("$one/$one_folder/app/varnex.exe" "$two/$two_folder/app/varnex.exe")
    programs=("${products[@]}")
    setups=("$one/$one_folder/app/varnex-setup.exe" "$two/$two_folder/app/varnex-setup.exe")
    zips=("$one/$one_folder"/app/varnex-*-windows.zip "$two/$two_folder"/app/varnex-*-windows.zip)
fi
sha256sum "${products[@]}" ${setups:+"${setups[@]}"} ${zips:+"${zips[@]}"}
for i in 0 1; do
    dirs=("$one" "$two")
    if grep -q -a -F "${dirs[$i]}" "${programs[$i]}"; then
        echo "${programs[$i]} holds the path it was built at" >&2
        exit 1
    fi
done
if package; then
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
    if package; then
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
# The zip holds the program and its notices, dated at the commit's time.
if [ "$what" = exe ] && ! cmp "${zips[@]}"; then
    diff <(zipinfo -l "${zips[0]}") <(zipinfo -l "${zips[1]}") >&2 || true
    echo "the two builds' zips differ" >&2
    exit 1
fi
echo "reproducible: the same $what twice from $(git -C "$source_dir" log -1 --format=%h)," \
    "in $((SECONDS - start)) s"
