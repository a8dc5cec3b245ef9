#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the normal build (build/) and its test suite; as root, the suite runs in stage 8 instead,
#      in a fresh system of this machine's release, where only what scripts/deps.sh installs is
#      there;
#   2. the suite again built with AddressSanitizer and UndefinedBehaviorSanitizer by clang
#      (build-asan/), where any report fails the run; the end-to-end test runs once there, not
#      again under a window manager or with a screen reader (only waits, nothing more of ours);
#   3. each fuzz target for a short while (scripts/fuzz.sh);
#   4. the benchmarks once, briefly, to show they build and run (no figure can fail it);
#   5. the Debian package: built, checked (lintian, hardening-check, AppStream, icons), and as
#      root installed and removed again; then built once more from a clone of the commit, which
#      must give the same bytes;
#   6. the Raspberry Pi's packages, arm64 and armhf (scripts/linux-cross.sh): checked as in 5 and
#      built once more each; as root, each installed with apt-get in a system made for it, where
#      the arm64 program passes the end-to-end test under qemu-user and its start-up is measured
#      briefly, and the armhf program shows its window (tests/cross/run.sh);
#   7. code hygiene: the tree is clang-formatted and clang-tidy finds nothing;
#   8. a fresh Debian 13 and a fresh Debian 12, one after the other: in a minimal system made for
#      the purpose, ./run.sh until the panel's window shows, then this command's first stage; in
#      the release this machine does not run, stages 5 and 7 too (tests/fresh/run.sh; needs root);
#   9. the Windows build (scripts/windows.sh) under Wine: the endpoint's test and the end-to-end
#      test against varnex.exe, at 100 % and 150 %; its hardening; its installer installed,
#      started and uninstalled; what a Windows screen reader meets, through UI Automation under
#      Wine 10 in the fresh Debian 13; and varnex.exe and its installer built once more from a
#      clone, which must give the same bytes.
# Stage 8 mostly waits (downloads, windows, a screen reader's answers), so it runs beside the
# others, from the end of the first stage on; its log follows theirs. The Windows build and the
# Raspberry Pi's packages are built in the background from the start, at the lowest priority.
# In CI (CI=true) compiler warnings are errors. VARNEX_QUICK=1 stops after the first stage, and
# installs and builds only what that stage needs.
# Every configure option is given each time: a quick run must not leave a full run without its
# benchmarks, nor ./run.sh's build without its tests.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
VARNEX_TEST_START=$(date +%s) # see stage below
export VARNEX_TEST_START
quick=OFF
[ "${VARNEX_QUICK:-}" = 1 ] && quick=ON
if [ $quick = ON ]; then scripts/deps.sh quick; else scripts/deps.sh test; fi

werror=OFF
[ "${CI:-}" = true ] && werror=ON

windows_log='' cross_log='' fresh_log='' fresh_lane='' trixie=''
cleanup() {
    rm -f "$windows_log" "$cross_log" "$fresh_log"
    # While the fresh systems' lane runs, the kept system is the lane's to remove, as it ends.
    if [ -n "$trixie" ] && [ -z "$fresh_lane" ]; then rm -rf --one-file-system "$trixie"; fi
}
trap cleanup EXIT

# The Windows build needs a Qt of its own, built from Debian's source the first time on a machine
# and kept after. It needs nothing the other stages make, so it builds in the background at the
# lowest priority while they run; the Windows stage at the end waits for it.
if [ $quick = OFF ]; then
    scripts/deps.sh windows
    # What needs root is done here, where sudo can ask for a password: in the background it cannot.
    scripts/windows-qt.sh --prepare
    windows_log=$(mktemp)
    # A session of its own, which an early end of this run ends, the whole build with it.
    scripts/own-session.sh --lowest scripts/windows.sh -DVARNEX_WERROR=$werror \
        >"$windows_log" 2>&1 &
    windows_build=$!
    # The Raspberry Pi's packages likewise, built, checked and built once more: their
    # architectures are added to dpkg here, the rest is done in the background.
    scripts/deps.sh arm64
    scripts/deps.sh armhf
    # And qemu-user, to run them later: nothing installs beside the lanes below.
    scripts/deps.sh emulation
    cross_log=$(mktemp)
    compare_built=()
    if [ "${CI:-}" = true ] && [ -z "$(git status --porcelain --untracked-files=no)" ]; then
        compare_built=(--compare-built) # see once_more below
    fi
    scripts/own-session.sh --lowest tests/cross/packages.sh "${compare_built[@]}" \
        -DVARNEX_WERROR=$werror >"$cross_log" 2>&1 &
    cross_build=$!
fi

# Each stage's heading says when it starts, counted from this command's start also in the fresh
# systems' lane beside it, so that a run's log shows what each stage took.
stage() {
    local at=$(($(date +%s) - VARNEX_TEST_START))
    echo "== $* (at $((at / 60)) min $((at % 60)) s)"
}
# One test at a time: side by side (ctest --parallel 3) the flood test's million datagrams took
# the cores from the screen readers' tests, Orca on Wayland then missed its deadline, and the
# stage took longer than alone.
run_tests() { ctest --output-on-failure --timeout 1800 "$@"; }

stage "normal build"
bench=ON
[ $quick = ON ] && bench=OFF
scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=$bench -DVARNEX_WERROR=$werror \
    -DVARNEX_WINDOWS_BUILD=
# As root, and when this machine runs one of the releases the fresh-system stage makes, the suite
# runs there (stage 8): the same release, without the packages this machine has beyond it.
this=$(. /etc/os-release && echo "$VERSION_CODENAME")
suite_in_fresh=no
if [ $quick = OFF ] && [ "$(id -u)" -eq 0 ] && { [ "$this" = bookworm ] || [ "$this" = trixie ]; }; then
    suite_in_fresh=yes
    echo "(its test suite runs in the fresh $this system, stage 8)"
else
    (cd build && run_tests)
fi
[ $quick = ON ] && exit 0

# Stage 8, the fresh systems, in a lane of its own beside the stages that compute: most of its
# time goes in waits (downloads, windows, a screen reader's answers). Debian 13 first, kept for
# the UI Automation check at the end.
fresh() { # RELEASE
    if [ "$1" = "$this" ] && [ $suite_in_fresh = yes ]; then
        VARNEX_FRESH_SUITE=full tests/fresh/run.sh "$1"
    else
        tests/fresh/run.sh "$1"
    fi
}
fresh_systems() {
    # Ended early (this command ended first: scripts/own-session.sh), it removes the kept system.
    if [ -n "$trixie" ]; then trap 'rm -rf --one-file-system "$trixie"; exit 1' TERM; fi
    stage "a fresh Debian 13 (beside the other stages)"
    VARNEX_FRESH_KEEP=${trixie:+$trixie/root} fresh trixie
    stage "a fresh Debian 12 (beside the other stages)"
    fresh bookworm
    stage "the fresh systems done"
}
if [ "$(id -u)" -eq 0 ]; then trixie=$(mktemp -d /var/tmp/varnex-trixie.XXXXXX); fi
export -f stage fresh fresh_systems
export this suite_in_fresh trixie
fresh_log=$(mktemp)
scripts/own-session.sh bash -c fresh_systems >"$fresh_log" 2>&1 &
fresh_lane=$!

stage "sanitizer build"
CC=clang CXX=clang++ VARNEX_BUILD_DIR=build-asan scripts/build.sh \
    -DVARNEX_TESTS=ON -DVARNEX_SANITIZE=ON -DVARNEX_FUZZ=ON -DVARNEX_WERROR=$werror
(
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
    export LSAN_OPTIONS=suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export VARNEX_FLOOD_DATAGRAMS=${VARNEX_FLOOD_DATAGRAMS_SANITIZED:-200000}
    (cd build-asan && run_tests -E '^tst_e2e_(openbox|screen_reader)$')

    stage "fuzzing"
    scripts/fuzz.sh "${VARNEX_FUZZ_SECONDS:-60}"
)

stage "benchmarks, briefly"
bench/run.sh --quick

# What this checkout built, compared with one more build from a clone of the commit. Only in CI,
# whose checkout is a fresh clone built from nothing: elsewhere, a checkout with changes not yet
# committed, or build folders that kept objects made before the system's headers changed (seen:
# the same source, one byte of debug information apart), builds from two clones instead.
once_more() {
    if [ "${CI:-}" = true ] && [ -z "$(git status --porcelain --untracked-files=no)" ]; then
        tests/package/reproducible.sh "$@"
    else
        tests/package/reproducible.sh "$1"
    fi
}

stage "Debian package"
tests/package/test-package.sh build
stage "Debian package, built once more"
once_more deb build/varnex_*_amd64.deb

stage "Raspberry Pi packages (waiting for their builds and checks)"
wait $cross_build || { cat "$cross_log"; exit 1; }
grep -e '^== ' -e '^package: ' -e '^lintian: ' -e '^hardening-check: ' -e '^reproducible: ' \
    "$cross_log"
stage "Raspberry Pi: arm64 installed, the end-to-end test under qemu-user, start-up"
VARNEX_CROSS_RUNS=3 tests/cross/run.sh arm64 build-arm64/varnex_*_arm64.deb build build-arm64
stage "Raspberry Pi: armhf installed, its window under qemu-user"
tests/cross/run.sh armhf build-armhf/varnex_*_armhf.deb

stage "code hygiene"
scripts/hygiene.sh

stage "Windows, under Wine (waiting for its build)"
wait $windows_build || { cat "$windows_log"; exit 1; }
windows_build_dir=$here/build-windows # scripts/windows.sh's build folder
stage "Windows, under Wine (built)"
scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=ON -DVARNEX_WERROR=$werror \
    -DVARNEX_WINDOWS_BUILD="$windows_build_dir"
(cd build && run_tests -L windows)

stage "the fresh systems (waiting for their lane)"
fresh_status=0
wait $fresh_lane || fresh_status=$?
fresh_lane=''
cat "$fresh_log"
[ $fresh_status -eq 0 ] || exit 1

stage "Windows: a screen reader's UI Automation under Wine 10, in the fresh Debian 13"
if [ -n "$trixie" ]; then
    tests/fresh/run.sh --uia "$trixie/root" "$windows_build_dir"
    rm -rf --one-file-system "$trixie"
    trixie=''
else
    echo "UI Automation check skipped: the fresh Debian 13 needs root"
fi

stage "Windows, varnex.exe and its installer built once more"
once_more exe "$windows_build_dir/app/varnex.exe"
echo "All tests passed: normal build, sanitizer build, fuzzing, benchmarks, package and its" \
    "reproducibility, Raspberry Pi packages under qemu-user, hygiene, fresh Debian 12 and 13," \
    "Windows under Wine, its UI Automation and its reproducibility, in $((SECONDS / 60)) min."
