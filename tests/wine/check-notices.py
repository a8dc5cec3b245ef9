#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
"""Checks that what we ship for Windows says what it is made of.

    check-notices.py WINDOWS_BUILD_DIR FOLDER|ZIP

FOLDER is an installed program's folder (test-setup.sh); ZIP the portable form, which must hold
one folder with the build's varnex.exe and the notices in it. Either must carry, with Windows'
line ends: the project's licence (LICENSE.txt); Qt's LGPL and GPL texts (LGPL-3.0.txt,
GPL-3.0.txt); a NOTICE.txt that says Qt is used under the LGPL, names each component, and
where Qt's source and our changes to it are; and THIRD-PARTY-NOTICES.txt with each component's
name, copyright and licence texts. The components are those that our Qt's build lists (the Qt
prefix's varnex-notices/qt-components.json, scripts/windows-qt.sh), and the MinGW-w64 and GCC
runtimes, whose notices are their Debian packages' copyright files.
"""
import json
import os
import sys
import zipfile

NOTICES = ["GPL-3.0.txt", "LGPL-3.0.txt", "LICENSE.txt", "NOTICE.txt", "THIRD-PARTY-NOTICES.txt"]
RUNTIMES = ["mingw-w64-x86-64-dev", "g++-mingw-w64-x86-64-posix"]
failures = []


def fail(message):
    failures.append(message)
    print(f"FAIL: {message}", file=sys.stderr)


def flat(text):
    return " ".join(text.split())


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def shipped(build, where):
    """The notices' texts, by name, from a folder or from the zip's one folder."""
    if os.path.isdir(where):
        return {name: open(os.path.join(where, name), "rb").read() for name in NOTICES
                if os.path.exists(os.path.join(where, name))}
    with zipfile.ZipFile(where) as archive:
        names = archive.namelist()
        folder = names[0]
        expected = [folder] + [folder + name for name in sorted(NOTICES + ["varnex.exe"])]
        if names != expected:
            fail(f"the zip holds {names}, not {expected}")
        exe = os.path.join(build, "app", "varnex.exe")
        if archive.read(folder + "varnex.exe") != open(exe, "rb").read():
            fail("the zip's varnex.exe is not the build's")
        return {name: archive.read(folder + name) for name in NOTICES if folder + name in names}


def main():
    build, where = sys.argv[1:3]
    source = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
    prefix = read(os.path.join(build, "varnex-qt")).strip()
    qt = os.path.join(prefix, "varnex-notices")
    components = json.loads(read(os.path.join(qt, "qt-components.json")))
    if not components:
        fail(f"{qt}/qt-components.json lists no component")
    files = shipped(build, where)
    texts = {}
    for name in NOTICES:
        if name not in files:
            fail(f"no {name}")
            continue
        data = files[name]
        if data.count(b"\n") != data.count(b"\r\n"):
            fail(f"{name} has line ends other than Windows' CRLF")
        texts[name] = data.decode("utf-8").replace("\r\n", "\n")
    if failures:
        sys.exit(1)

    for name, original in (("LICENSE.txt", os.path.join(source, "LICENSE")),
                           ("LGPL-3.0.txt", os.path.join(qt, "LGPL-3.0-only.txt")),
                           ("GPL-3.0.txt", os.path.join(qt, "GPL-3.0-only.txt"))):
        if texts[name].strip() != read(original).replace("\r\n", "\n").strip():
            fail(f"{name} is not {original}")

    notice = flat(texts["NOTICE.txt"])
    qt_source, *patches = read(os.path.join(qt, "qt-source")).splitlines()
    package, version = qt_source.split()
    for needed in ["GNU Lesser General Public License version 3", "LGPL-3.0.txt",
                   "GPL-3.0.txt", f"source package {package}, version {version}",
                   "scripts/windows-qt.sh", "scripts/windows.sh"] + \
            [f"{patch.split()[0]} (SHA-256 {patch.split()[1]})" for patch in patches]:
        if needed not in notice:
            fail(f"NOTICE.txt does not say \"{needed}\"")

    third = flat(texts["THIRD-PARTY-NOTICES.txt"])
    for c in components:
        if flat(c["Name"]) not in notice:
            fail(f"NOTICE.txt does not name {c['Name']}")
        if flat(c["Name"]) not in third:
            fail(f"THIRD-PARTY-NOTICES.txt does not name {c['Name']}")
        for line in c.get("Copyright", "").splitlines():
            if flat(line) not in third:
                fail(f"THIRD-PARTY-NOTICES.txt lacks {c['Name']}'s \"{line.strip()}\"")
        for licence in c["LicenseTexts"]:
            if flat(licence["Text"]) not in third:
                fail(f"THIRD-PARTY-NOTICES.txt lacks {c['Name']}'s {licence['File']}")
    for package in RUNTIMES:
        if flat(read(f"/usr/share/doc/{package}/copyright")) not in third:
            fail(f"THIRD-PARTY-NOTICES.txt lacks the copyright file of {package}")
    if failures:
        sys.exit(1)
    print(f"{where}: the notices of {len(components)} components of Qt's build, the runtimes "
          f"and the licences")


if __name__ == "__main__":
    main()
