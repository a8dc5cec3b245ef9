#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
"""Writes the notices that go beside varnex.exe, wherever it is shipped for Windows.

    notices.py OUTPUT_DIR NAME VERSION PUBLISHER CONTACT LICENSE QT_NOTICES PATCH_DIR TITLE=PACKAGE...

QT_NOTICES is the Qt prefix's varnex-notices/ (scripts/windows-qt.sh): the third-party code that
Qt build took in, from Qt's own attribution data, the LGPL and GPL texts and which source and
changes it was built from. Each TITLE=PACKAGE is a runtime linked in, whose notice is the Debian
package's copyright file. Writes NOTICE.txt (what the program is made of, under which licences,
and where the source is), LICENSE.txt (the program's own), THIRD-PARTY-NOTICES.txt (every
component's copyright and licence), LGPL-3.0.txt and GPL-3.0.txt, with Windows' line ends.
"""
import json
import os
import subprocess
import sys
import textwrap

RULE = "=" * 78


def wrap(text):
    return textwrap.fill(text, width=78, break_on_hyphens=False, break_long_words=False)


def write(path, text):
    # Notepad and the rest of Windows read CRLF; the texts come with LF.
    text = text.replace("\r\n", "\n").rstrip("\n") + "\n"
    with open(path, "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def package_version(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True,
                          capture_output=True, text=True).stdout


def main():
    out, name, version, publisher, contact, licence, qt_notices, patch_dir = sys.argv[1:9]
    runtimes = [arg.split("=", 1) for arg in sys.argv[9:]]
    components = json.loads(read(os.path.join(qt_notices, "qt-components.json")))
    source, *patches = read(os.path.join(qt_notices, "qt-source")).splitlines()
    qt_package, qt_source_version = source.split()
    qt_version = qt_source_version.split(":")[-1].split("+")[0].split("-")[0]
    patch_folder = os.path.relpath(patch_dir, os.path.join(patch_dir, "..", "..", ".."))
    os.makedirs(out, exist_ok=True)

    notice = [f"{name} {version}", licence_line(read(licence)), ""]
    notice += [wrap(f"varnex.exe has these linked into it, each under its own licence; "
                    f"THIRD-PARTY-NOTICES.txt holds each one's copyright and licence text."), ""]
    notice += [wrap(f"- Qt {qt_version} (Qt Core, Qt GUI, Qt Widgets, and the Windows platform "
                    f"and style), by The Qt Company Ltd. and other contributors, used under the "
                    f"GNU Lesser General Public License version 3 (LGPL-3.0.txt), which builds "
                    f"on the GNU General Public License version 3 (GPL-3.0.txt)."), ""]
    notice += [wrap("- The third-party code that this Qt builds in:")]
    for c in components:
        notice.append(textwrap.fill(f"{component_title(c)}: {c.get('License', 'see its notice')}",
                                    width=78, initial_indent="    ", subsequent_indent="      ",
                                    break_on_hyphens=False, break_long_words=False))
    notice.append("")
    for title, package in runtimes:
        notice += [wrap(f"- {title}, from Debian's {package} {package_version(package)}."), ""]
    notice += ["Where the source is", "-" * len("Where the source is"), ""]
    notice += [wrap(f"This Qt was built from Debian's source package {qt_package}, version "
                    f"{qt_source_version} (https://snapshot.debian.org/package/{qt_package}/"
                    f"{qt_source_version.replace('+', '%2B')}/), with these changes of "
                    f"{publisher}'s, in {patch_folder.replace(os.sep, '/')}/ of its source:"), ""]
    for patch in patches:
        file, digest = patch.split()
        notice.append(f"    {file} (SHA-256 {digest})")
    notice.append("")
    notice += [wrap(f"The source of {name} {version} holds the scripts that build that Qt "
                    f"(scripts/windows-qt.sh, with the options it builds Qt with) and link "
                    f"varnex.exe against it (scripts/windows.sh): to run the program with a "
                    f"changed Qt, change Qt's source, and build Qt and the program again with "
                    f"them. {publisher} gives anyone who asks at {contact} the source of this "
                    f"version and that Qt source.")]
    write(os.path.join(out, "NOTICE.txt"), "\n".join(notice))

    write(os.path.join(out, "LICENSE.txt"), read(licence))
    write(os.path.join(out, "LGPL-3.0.txt"), read(os.path.join(qt_notices, "LGPL-3.0-only.txt")))
    write(os.path.join(out, "GPL-3.0.txt"), read(os.path.join(qt_notices, "GPL-3.0-only.txt")))

    third = [f"The third-party code in {name}'s varnex.exe, each part's copyright and licence.",
             ""]
    for c in components:
        third += [RULE, component_title(c), RULE, ""]
        for key, label in (("QtUsage", "In Qt"), ("Homepage", "Home page"),
                           ("License", "Licence")):
            if key in c:
                third.append(f"{label}: {' '.join(c[key].split())}")
        third += [f"From Qt's {c['AttributionFile']}", "", c.get("Copyright", "").strip(), ""]
        for text in c["LicenseTexts"]:
            third += [f"--- {text['File']} ---", "", text["Text"].strip(), ""]
    for title, package in runtimes:
        third += [RULE, f"{title} ({package} {package_version(package)})", RULE, ""]
        third += [read(f"/usr/share/doc/{package}/copyright").strip(), ""]
    write(os.path.join(out, "THIRD-PARTY-NOTICES.txt"), "\n".join(third))


def licence_line(text):
    first = next(line for line in text.splitlines() if line.startswith("Copyright"))
    kind = text.splitlines()[0].strip()
    return f"{first}. {kind}: see LICENSE.txt."


def component_title(c):
    title = f"{c['Name']} {c['Version']}" if "Version" in c else c["Name"]
    return " ".join(title.split())


if __name__ == "__main__":
    main()
