#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing, by group:
#   run         building and starting the panel (./run.sh), nothing more;
#   quick       that, plus what the test suite on the normal build needs (VARNEX_QUICK=1 ./test.sh);
#   test        that, plus the rest of the test command: sanitizers, fuzzers, benchmarks,
#               packaging, code hygiene, the fresh-system stage;
#   package     building and checking the Debian package (tests/package/test-package.sh);
#   hygiene     the code hygiene checks (scripts/hygiene.sh);
#   screenshot  what scripts/screenshot.sh needs;
#   windows     cross-building varnex.exe with MinGW-w64 and a static Qt, and its installer
#               (scripts/windows.sh);
#   uia         that of quick, plus Wine, for reading the Windows build through UI Automation
#               (tests/uia, on Debian 13, whose Wine can);
#   arm64 armhf cross-building the panel and its package for that architecture
#               (scripts/linux-cross.sh): the architecture is added to dpkg for its libraries;
#   emulation   running a foreign architecture's programs here (qemu-user) in a system made
#               for the purpose (mmdebstrap), for tests/cross.
# Every name exists on Debian 12, 13 and 14 alike (the unversioned clang tools are each release's
# own: 14, 19 and 21), but Wine's: Debian 14 "forky" has none at the moment. The test command's
# Wine is left out where apt has none to install, and the Windows build's stage under Wine says
# it cannot run there.
set -euo pipefail
group=${1:-run}
# Packages installed without their recommendations whatever the group (devscripts recommends
# dozens of packages, Debian's keyrings among them, that nothing here uses).
bare=()
# Packages left out, with a word, where the release has none to install.
optional=()
case $group in
run | quick | test | package | hygiene | screenshot | windows | uia | emulation) ;;
arm64 | armhf)
    if ! grep -qx "$group" < <(dpkg --print-foreign-architectures); then
        echo "Adding the $group architecture to dpkg, for its libraries"
        sudo=()
        [ "$(id -u)" -eq 0 ] || sudo=(sudo)
        "${sudo[@]}" dpkg --add-architecture "$group"
    fi
    ;;
*) echo "usage: $0 [run|quick|test|package|hygiene|screenshot|windows|uia|arm64|armhf|emulation]" >&2
   exit 2 ;;
esac

if [ "$group" = windows ]; then
    # MinGW-w64's C++ compiler with POSIX threads (Qt needs std::thread), and its tools; CMake
    # with Ninja; the host's Qt, whose moc, rcc and uic the Windows Qt and the panel use; apt's
    # source fetching (dpkg-source, dpkg-architecture) and perl for Qt's own header script;
    # patch for our changes to Qt's source; flock (util-linux) for one Qt build at a time;
    # icotool for the program's icon; makensis (nsis) for its installer.
    packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools cmake ninja-build qt6-base-dev)
    packages+=(qt6-base-dev-tools dpkg-dev xz-utils perl patch util-linux icoutils nsis)
    # objdump for Windows programs, to check the .exe's hardening; git for the commit's time.
    packages+=(binutils-mingw-w64-x86-64 git)
    # python3 picks the third-party notices out of Qt's attribution data and packs the zip.
    packages+=(python3)
elif [ "$group" = arm64 ] || [ "$group" = armhf ]; then
    # The architecture's compilers and its Qt, with this machine's Qt tools, CMake and dpkg-dev
    # (its build flags, dpkg-shlibdeps); libxcb's headers for the key check on X11; file for
    # CPack's look at the program.
    packages=("crossbuild-essential-$group" "qt6-base-dev:$group" "libxcb1-dev:$group")
    packages+=(qt6-base-dev-tools cmake make dpkg-dev file git)
elif [ "$group" = emulation ]; then
    # qemu-user, static, and dynamic for its plugins (bench/insncount.c); mmdebstrap makes the
    # system.
    packages=(qemu-user-static qemu-user mmdebstrap)
else
    # run: the compiler, CMake, Qt's widgets with moc/uic, its X11 platform plugin, and the font the
    # form is designed in; dpkg-buildflags (dpkg-dev) for the hardening flags of every build.
    packages=(cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins fonts-liberation)
    packages+=(dpkg-dev)
    # libxcb's headers: on X11 the panel asks the X server whether a key is still down.
    packages+=(libxcb1-dev)
    # Qt's Wayland platform: the panel runs natively on a Wayland desktop (else through XWayland).
    packages+=(qt6-wayland)
    # The package of that build, as the README gives it (cmake --build build --target package):
    # CPack asks file what the program is.
    packages+=(file)
fi
if [ "$group" = screenshot ]; then
    packages+=(xvfb xdotool iproute2 x11-apps imagemagick)
fi
if [ "$group" = quick ] || [ "$group" = test ] || [ "$group" = uia ]; then
    # Xvfb and xdotool drive the real program; iproute2, util-linux and mount give the tests a
    # network of their own; libx11-dev lets the end-to-end test close the window and look at it.
    packages+=(xvfb xdotool iproute2 util-linux mount libx11-dev)
    # libSM and libICE: the end-to-end test logs the panel out as an X session manager does.
    packages+=(libsm-dev libice-dev)
    # openbox: the end-to-end test runs again under a real window manager; xprop (x11-utils)
    # tells when it has taken the screen.
    packages+=(openbox x11-utils)
    # The real program as a screen reader meets it: session bus, AT-SPI bus and registry, the
    # AT-SPI client library; and a headless Wayland compositor to run it on.
    packages+=(dbus-daemon at-spi2-core libatspi2.0-dev pkg-config weston)
    # The real screen reader listening to the panel: Orca, speaking through speech-dispatcher
    # and espeak-ng into libao's null output (its audio plugins); GNOME's compositor, mutter,
    # with XWayland, which Orca needs for its keyboard map even beside a native Wayland panel.
    packages+=(orca speech-dispatcher speech-dispatcher-audio-plugins espeak-ng)
    packages+=(speech-dispatcher-espeak-ng libao4 mutter xwayland)
fi
if [ "$group" = test ]; then
    # clang with its sanitizer and libFuzzer runtimes for the sanitizer build and the fuzzers.
    packages+=(clang libclang-rt-dev)
    # Google Benchmark for the benchmarks, which the test run builds and runs briefly.
    packages+=(libbenchmark-dev)
    # valgrind's callgrind counts start-up instructions, which repeat exactly unlike times.
    packages+=(valgrind)
    # The fresh-system stage: minimal Debian 12, 13 and 14 in a container, and a clone of the
    # project.
    packages+=(mmdebstrap bubblewrap git)
    # The Windows build's tests: Wine, and its own fonts (Tahoma) for the dialogs; strace, to
    # see which files the program asks for.
    packages+=(wine fonts-wine strace)
    optional=(wine fonts-wine)
fi
if [ "$group" = uia ]; then
    # Wine, and its own fonts (Tahoma) for the dialogs.
    packages+=(wine fonts-wine)
    optional=(wine fonts-wine)
fi
if [ "$group" = package ] || [ "$group" = test ]; then
    # The Debian package: its dependencies from the binary (dpkg-shlibdeps, file) and a check of
    # its menu entry.
    packages+=(dpkg-dev file desktop-file-utils)
    # The package as a distribution checks it: lintian, and appstreamcli for its metadata;
    # hardening-check (devscripts, on Debian 12 and 13) for its program.
    packages+=(lintian appstream)
    bare+=(devscripts)
    # The package's times are its commit's (git); a second build from a clone of the commit
    # must give the same bytes.
    packages+=(git)
    # man finds the installed manual page.
    packages+=(man-db)
    # rsvg-convert, to check that the menu icons are the scalable drawing (scripts/icons.sh).
    packages+=(librsvg2-bin)
    # The installed panel started from its menu entry, on an X server, in the test network.
    packages+=(xvfb xdotool iproute2 util-linux mount)
fi
if [ "$group" = hygiene ] || [ "$group" = test ]; then
    # Code hygiene: git lists the files to check; reuse checks that each file says its licence
    # and copyright (REUSE), in the form Debian 12's reuse 1.1 reads too.
    packages+=(clang-format clang-tidy git reuse)
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
missing_bare=()
for p in "${bare[@]}"; do
    installed "$p" || missing_bare+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
# (A package with no candidate has "Candidate: (none)", or no policy at all.)
# (Read whole before it is searched: grep -q would end the pipe early, and with pipefail the
# policy's broken pipe would count as no candidate.)
candidate() {
    local policy
    policy=$(apt-cache policy "$1" 2>/dev/null) || return 1
    grep -q '^ *Candidate: [^(]' <<<"$policy"
}
kept=()
for p in "${missing[@]}"; do
    if [[ " ${optional[*]} " = *" $p "* ]] && ! candidate "$p"; then
        echo "Not installing $p: this release has none (the stages that need it will say they cannot run)"
    else
        kept+=("$p")
    fi
done
missing=("${kept[@]}")
[ ${#missing[@]} -eq 0 ] && [ ${#missing_bare[@]} -eq 0 ] && exit 0

# The panel's own packages come without their recommendations (desktop themes, translations,
# systemd): it needs none of them, and on a fresh system that is 100 packages fewer to install.
recommends=()
case $group in
run | windows | arm64 | armhf) recommends=(--no-install-recommends) ;;
esac

echo "Installing: ${missing[*]} ${missing_bare[*]}"
if [ ${#missing[@]} -gt 0 ]; then
    "${sudo[@]}" apt-get install -y -qq "${recommends[@]}" "${missing[@]}" </dev/null
fi
if [ ${#missing_bare[@]} -gt 0 ]; then
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing_bare[@]}" </dev/null
fi
