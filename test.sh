#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test. The stages, run by CTest
# (scripts/stages.sh; each stage a test of tests/stages/CMakeLists.txt, whose summary at the end
# names what ran, passed, failed and could not run):
#   build, suite              the normal build (build/) and its test suite; as root, the suite
#                             runs in the fresh system of this machine's release instead, where
#                             only what scripts/deps.sh installs is there;
#   sanitizer-build, -suite   the suite built with AddressSanitizer and UndefinedBehaviorSanitizer
#                             by clang (build-asan/), where any report fails it;
#   fuzzing                   each fuzz target for a minute (scripts/fuzz.sh);
#   benchmarks                once, briefly, to show they build and run (no figure can fail it);
#   package, package-once-more  the Debian package built, checked (lintian, hardening-check,
#                             AppStream, icons), as root installed and removed; built once more,
#                             to the same bytes;
#   pi-packages, pi-arm64, pi-armhf  the Raspberry Pi's packages, built in the background from
#                             the start, checked and built once more; as root each installed in a
#                             system made for it and run under qemu-user (tests/cross);
#   hygiene                   the tree is clang-formatted and clang-tidy finds nothing;
#   fresh-trixie, fresh-bookworm, fresh-forky  as root, a minimal Debian 13, 12 and 14 made
#                             for the purpose: ./run.sh until the panel's window shows, then the
#                             first stage; in the releases this machine does not run, the package
#                             and hygiene stages too; then the docs' commands for a desktop
#                             (tests/fresh/run.sh); beside the stages that compute;
#   windows-build, windows-wine, windows-uia, windows-once-more  varnex.exe and its installer
#                             built in the background from the start (scripts/windows.sh); its
#                             tests under Wine; what a Windows screen reader meets through UI
#                             Automation under Wine 10 in the kept fresh Debian 13; the .exe and
#                             its installer built once more, to the same bytes;
#   docs, docs-pi             the docs' commands that run on this machine, as written, over
#                             what the stages built (tests/stages/docs.sh): last, and a
#                             Raspberry Pi's beside the stages that compute.
# In CI (CI=true) compiler warnings are errors. VARNEX_QUICK=1 runs the first two stages only,
# and installs only what they need.
set -euo pipefail
cd "$(dirname "$0")"
if [ "${VARNEX_QUICK:-}" = 1 ]; then
    scripts/deps.sh quick
    exec scripts/stages.sh --quick
fi
scripts/deps.sh test
scripts/deps.sh windows
# What needs root for the Windows Qt's cache is done here, where sudo can ask for a password:
# the build runs without a terminal.
scripts/windows-qt.sh --prepare
# The Raspberry Pi's architectures added to dpkg, and qemu-user to run their programs: nothing
# installs once the stages run.
scripts/deps.sh arm64
scripts/deps.sh armhf
scripts/deps.sh emulation
exec scripts/stages.sh
