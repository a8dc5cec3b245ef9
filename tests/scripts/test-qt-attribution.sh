#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
# Checks scripts/qt-attribution.py, which picks the notices of what a Qt build compiled in, over a
# stand-in Qt source with a real Ninja build of it: a component counts when a file it covers was
# compiled (a source file, or a header one included; its whole folder, the files it names, or
# the path it names), and not when none was, nor when only the test library used it. Needs gcc
# and ninja.
set -euo pipefail
for tool in gcc ninja python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
done
source=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src=$work/src
build=$work/build
mkdir -p "$src/3rdparty/whole" "$src/3rdparty/header" "$src/3rdparty/unused" "$src/3rdparty/tested" \
    "$src/corelib/named" "$build"
attribution() { # FOLDER ID [KEY VALUE]: one component, its licence in LICENSE
    {
        echo "{"
        echo "    \"Id\": \"$2\", \"Name\": \"The $2 part\", \"License\": \"MIT License\","
        [ $# -lt 4 ] || echo "    \"$3\": \"$4\","
        # Qt's own files break strings over lines.
        echo "    \"Copyright\": \"Copyright (c) 2001 $2 authors"
        echo "Copyright (c) 2002 more $2 authors\","
        echo "    \"LicenseFile\": \"LICENSE\""
        echo "}"
    } >"$src/$1/qt_attribution.json"
    echo "The $2 licence." >"$src/$1/LICENSE"
}
attribution 3rdparty/whole whole
attribution 3rdparty/header header
attribution 3rdparty/unused unused
attribution 3rdparty/tested tested
attribution corelib/named named Files "named.c other.c"
echo 'int whole(void) { return 1; }' >"$src/3rdparty/whole/whole.c"
echo 'static inline int header(void) { return 2; }' >"$src/3rdparty/header/header.h"
echo 'int unused(void) { return 3; }' >"$src/3rdparty/unused/unused.c"
echo 'int tested(void) { return 4; }' >"$src/3rdparty/tested/tested.c"
echo 'int named(void) { return 5; }' >"$src/corelib/named/named.c"
echo 'int beside(void) { return 6; }' >"$src/corelib/named/beside.c"
printf '#include "../3rdparty/header/header.h"\nint core(void) { return header(); }\n' \
    >"$src/corelib/core.c"
# As CMake's Ninja generator writes it: objects in CMakeFiles/TARGET.dir, gcc's dependencies.
{
    echo "rule cc"
    echo "  command = gcc -MD -MF \$out.d -c \$in -o \$out"
    echo "  depfile = \$out.d"
    echo "  deps = gcc"
    for object in Core:corelib/core.c Core:corelib/named/beside.c Core:3rdparty/whole/whole.c \
        Test:3rdparty/tested/tested.c; do
        echo "build src/CMakeFiles/${object%%:*}.dir/$(basename "${object#*:}").obj: cc $src/${object#*:}"
    done
} >"$build/build.ninja"
ninja -C "$build" >/dev/null

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
picked() { python3 -c 'import json, sys; print(" ".join(c["Id"] for c in json.load(open(sys.argv[1]))))' "$1"; }
"$source/scripts/qt-attribution.py" "$src" "$build" "$work/components.json"
# Sorted by name; "named" not, as beside.c is not one of its files.
[ "$(picked "$work/components.json")" = "header whole" ] ||
    fail "picked $(picked "$work/components.json"), not: header whole"
python3 - "$work/components.json" <<'PY' || fail "a component's notice is not as its attribution file says"
import json, sys
c = {c["Id"]: c for c in json.load(open(sys.argv[1]))}["whole"]
assert c["Copyright"] == "Copyright (c) 2001 whole authors\nCopyright (c) 2002 more whole authors", c
assert c["LicenseTexts"] == [{"File": "3rdparty/whole/LICENSE", "Text": "The whole licence.\n"}], c
assert c["AttributionFile"] == "3rdparty/whole/qt_attribution.json", c
PY
# A file the component names, compiled, brings it in; so does a component new to the source.
echo "build src/CMakeFiles/Core.dir/named.c.obj: cc $src/corelib/named/named.c" >>"$build/build.ninja"
mkdir -p "$src/3rdparty/new"
attribution 3rdparty/new new Path new.c
echo 'int fresh(void) { return 7; }' >"$src/3rdparty/new/new.c"
echo "build src/CMakeFiles/Gui.dir/new.c.obj: cc $src/3rdparty/new/new.c" >>"$build/build.ninja"
ninja -C "$build" >/dev/null
"$source/scripts/qt-attribution.py" "$src" "$build" "$work/components.json"
[ "$(picked "$work/components.json")" = "header named new whole" ] ||
    fail "then picked $(picked "$work/components.json"), not: header named new whole"
[ $failures -eq 0 ] && echo "PASS: the components compiled in, and only those"
[ $failures -eq 0 ]
