#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Runs a test, and once more if it fails, saying so. Orca 48 (Debian 13) now and then takes the
# address field's focus silently, without its name, when the focus comes back to it after typing
# (seen in 2 of 46 runs on an otherwise idle machine), and the screen reader's test then fails
# though the panel reported the focus as always. A second failure fails the test.
"$@" && exit 0
echo "again-once.sh: the first run failed (its output is above); running it once more" >&2
exec "$@"
