#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh test
scripts/build.sh
cd "${VARNEX_BUILD_DIR:-build}"
ctest --output-on-failure --timeout 600
