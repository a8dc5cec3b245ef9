#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Configures with the preset "default" (CMakePresets.json) and builds, into build/ (or
# $VARNEX_BUILD_DIR). Arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${VARNEX_BUILD_DIR:-build}
cmake --preset default -B "$build" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
