#!/usr/bin/env bash
# Installs the Debian 12 packages that are missing: "run" for building and starting the panel,
# "test" for that plus what the tests, benchmarks and packaging need, "screenshot" for
# scripts/screenshot.sh.
set -euo pipefail

packages=(cmake g++ make qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins fonts-liberation)
if [ "${1:-run}" = screenshot ]; then
    packages+=(xvfb xdotool iproute2 x11-apps imagemagick)
fi
if [ "${1:-run}" = test ]; then
    # Xvfb and xdotool drive the real program; iproute2 and util-linux give the tests a network
    # of their own; libx11-dev lets the end-to-end test close the window and look at it.
    packages+=(xvfb xdotool iproute2 util-linux libx11-dev)
    # clang with its sanitizer and libFuzzer runtimes for the sanitizer build and the fuzzers.
    packages+=(clang-14 libclang-rt-14-dev)
    # Google Benchmark for the benchmarks, which the test run builds and runs briefly.
    packages+=(libbenchmark-dev)
    # valgrind's callgrind counts start-up instructions, which repeat exactly unlike times.
    packages+=(valgrind)
    # The Debian package: its dependencies from the binary (dpkg-shlibdeps, file) and a check of
    # its menu entry.
    packages+=(dpkg-dev file desktop-file-utils)
    # The package as a distribution checks it: lintian, and appstreamcli for its metadata.
    packages+=(lintian appstream)
    # rsvg-convert, to check that the menu icons are the scalable drawing (scripts/icons.sh).
    packages+=(librsvg2-bin)
    # Code hygiene.
    packages+=(clang-format-14 clang-tidy-14)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}" </dev/null
