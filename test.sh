#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the test suite on the normal build (build/);
#   2. the whole suite again built with AddressSanitizer and UndefinedBehaviorSanitizer by clang
#      (build-asan/), where any report fails the run;
#   3. each fuzz target for a short while (scripts/fuzz.sh);
#   4. the benchmarks once, briefly, to show they build and run (no figure can fail it);
#   5. the Debian package: built, checked (lintian, hardening-check, AppStream, icons), and as
#      root installed and removed again; then built twice more from two clones of the commit,
#      which must give the same bytes;
#   6. code hygiene: the tree is clang-formatted and clang-tidy finds nothing;
#   7. a fresh Debian 12 and a fresh Debian 13, one after the other: in a minimal system made for
#      the purpose, ./run.sh until the panel's window shows, then this command's first stage; in
#      the release this machine does not run, stages 5 and 6 too (tests/fresh/run.sh; needs root);
#   8. the Windows build (scripts/windows.sh) under Wine: the endpoint's test and the end-to-end
#      test against varnex.exe, at 100 % and 150 %; its hardening; its installer installed,
#      started and uninstalled; and varnex.exe and its installer built twice more from two
#      clones, which must give the same bytes.
# In CI (CI=true) compiler warnings are errors. VARNEX_QUICK=1 stops after the first stage, and
# installs and builds only what that stage needs.
# Every configure option is given each time: a quick run must not leave a full run without its
# benchmarks, nor ./run.sh's build without its tests.
set -euo pipefail
cd "$(dirname "$0")"
here=$PWD
quick=OFF
[ "${VARNEX_QUICK:-}" = 1 ] && quick=ON
if [ $quick = ON ]; then scripts/deps.sh quick; else scripts/deps.sh test; fi

werror=OFF
[ "${CI:-}" = true ] && werror=ON

windows_log='' trixie=''
cleanup() {
    rm -f "$windows_log"
    if [ -n "$trixie" ]; then rm -rf --one-file-system "$trixie"; fi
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
    scripts/own-session.sh nice -n 19 scripts/windows.sh -DVARNEX_WERROR=$werror \
        >"$windows_log" 2>&1 &
    windows_build=$!
fi

# Each stage's heading says when it starts, so that a run's log shows what each stage took.
stage() { echo "== $* (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"; }
# One test at a time: side by side (ctest --parallel 3) the flood test's million datagrams took
# the cores from the screen readers' tests, Orca on Wayland then missed its deadline, and the
# stage took longer than alone.
run_tests() { ctest --output-on-failure --timeout 1800 "$@"; }

stage "normal build"
bench=ON
[ $quick = ON ] && bench=OFF
scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=$bench -DVARNEX_WERROR=$werror \
    -DVARNEX_WINDOWS_BUILD=
(cd build && run_tests)
[ $quick = ON ] && exit 0

stage "sanitizer build"
CC=clang CXX=clang++ VARNEX_BUILD_DIR=build-asan scripts/build.sh \
    -DVARNEX_TESTS=ON -DVARNEX_SANITIZE=ON -DVARNEX_FUZZ=ON -DVARNEX_WERROR=$werror
(
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
    export LSAN_OPTIONS=suppressions=$here/tests/sanitizer/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export VARNEX_FLOOD_DATAGRAMS=${VARNEX_FLOOD_DATAGRAMS_SANITIZED:-200000}
    (cd build-asan && run_tests)

    stage "fuzzing"
    scripts/fuzz.sh "${VARNEX_FUZZ_SECONDS:-60}"
)

stage "benchmarks, briefly"
bench/run.sh --quick

stage "Debian package"
tests/package/test-package.sh build
stage "Debian package, built twice"
tests/package/reproducible.sh deb

stage "code hygiene"
scripts/hygiene.sh

stage "a fresh Debian 12"
tests/fresh/run.sh bookworm
stage "a fresh Debian 13"
if [ "$(id -u)" -eq 0 ]; then trixie=$(mktemp -d /var/tmp/varnex-trixie.XXXXXX); fi
VARNEX_FRESH_KEEP=${trixie:+$trixie/root} tests/fresh/run.sh trixie

stage "Windows, under Wine (waiting for its build)"
wait $windows_build || { cat "$windows_log"; exit 1; }
windows_build_dir=$here/build-windows # scripts/windows.sh's build folder
stage "Windows, under Wine (built)"
scripts/build.sh -DVARNEX_TESTS=ON -DVARNEX_BENCH=ON -DVARNEX_WERROR=$werror \
    -DVARNEX_WINDOWS_BUILD="$windows_build_dir"
(cd build && run_tests -L windows)

stage "Windows: a screen reader's UI Automation under Wine 10, in the fresh Debian 13"
if [ -n "$trixie" ]; then
    tests/fresh/run.sh --uia "$trixie/root" "$windows_build_dir"
    rm -rf --one-file-system "$trixie"
    trixie=''
else
    echo "UI Automation check skipped: the fresh Debian 13 needs root"
fi

stage "Windows, varnex.exe and its installer built twice"
tests/package/reproducible.sh exe
echo "All tests passed: normal build, sanitizer build, fuzzing, benchmarks, package and its" \
    "reproducibility, hygiene, fresh Debian 12 and 13, Windows under Wine, its UI Automation and" \
    "its reproducibility, in $((SECONDS / 60)) min."
