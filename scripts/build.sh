#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Configures with a preset of CMakePresets.json and builds: scripts/build.sh [--preset NAME]
# [CMake options]. The preset is "default" unless named, its folder the preset's (build/ for
# "default") unless $VARNEX_BUILD_DIR names another. The options go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=default
if [ "${1:-}" = --preset ]; then
    preset=$2
    shift 2
fi
if [ -n "${VARNEX_BUILD_DIR:-}" ]; then
    cmake --preset "$preset" -B "$VARNEX_BUILD_DIR" "$@" >/dev/null
    cmake --build "$VARNEX_BUILD_DIR" --parallel "$(nproc)"
else
    cmake --preset "$preset" "$@" >/dev/null
    cmake --build --preset "$preset" --parallel "$(nproc)"
fi
