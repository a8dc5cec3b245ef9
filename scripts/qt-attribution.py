#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
"""The third-party code a Qt build took in, from the Qt source's own attribution data.

    qt-attribution.py SOURCE BUILD OUTPUT

Reads every qt_attribution.json of the Qt source tree SOURCE and keeps the components that the
Ninja build in BUILD compiled a file of: a source file, a header it included (from Ninja's
record of each object's dependencies) or a file packed into a resource. The test library is
left out: only our tests link it, never a program we ship. Writes OUTPUT, a JSON list of the
components kept, each as Qt describes it, with its licence files' texts and the attribution
file it comes from, sorted, so that the same build gives the same bytes.
"""
import json
import os
import re
import subprocess
import sys


def parse_attribution(path):
    # Qt's files break strings over lines and repeat keys (the last one counts, as for Qt's own
    # scanner): JSON in its lax form reads both.
    with open(path, encoding="utf-8") as f:
        data = json.loads(f.read(), strict=False)
    return data if isinstance(data, list) else [data]


def covered(entry, folder):
    """The files an entry speaks for, and the folders all of whose files it speaks for."""
    if "Files" in entry:
        # A string of names (Qt 6.4), or a list of them.
        names = entry["Files"]
        if isinstance(names, str):
            names = re.split(r"[\s,]+", names)
        return {os.path.normpath(os.path.join(folder, name)) for name in names if name}, set()
    if "Path" in entry:
        path = os.path.normpath(os.path.join(folder, entry["Path"]))
        return {path}, {path}
    return set(), {folder}


def built_files(source, build):
    """Every file of SOURCE that went into an object of the build, relative to SOURCE."""
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    files = set()
    resources = set()
    skip = False
    for line in deps.splitlines():
        if not line.strip():
            continue
        if not line.startswith(" "):
            target = line.split(":", 1)[0]
            skip = "/CMakeFiles/Test.dir/" in "/" + target or \
                re.search(r"(^|/)CMakeFiles/Test_resources_[0-9]+\.dir/", target) is not None
            continue
        if skip:
            continue
        path = os.path.normpath(os.path.join(build, line.strip()))
        files.add(path)
        # A resource's generated source: the files rcc packed into it are its inputs.
        if "/.rcc/" in path and path.endswith(".cpp"):
            resources.add(path)
    # (Those made when the build was configured have no inputs on record: Ninja does not know them.)
    for generated in sorted(resources):
        inputs = subprocess.run(["ninja", "-C", build, "-t", "inputs",
                                 os.path.relpath(generated, build)],
                                capture_output=True, text=True)
        if inputs.returncode != 0:
            if "unknown target" in inputs.stderr:
                continue
            sys.exit(inputs.stderr)
        files.update(os.path.normpath(os.path.join(build, p)) for p in inputs.stdout.split())
    prefix = os.path.normpath(source) + os.sep
    return {os.path.relpath(p, source) for p in files if p.startswith(prefix)}


def main():
    source, build, output = sys.argv[1:4]
    built = built_files(source, build)
    if not built:
        sys.exit(f"no compiled file of {source} recorded in {build}")
    components = []
    for folder, subfolders, names in os.walk(source):
        subfolders.sort()
        if "qt_attribution.json" not in names:
            continue
        json_path = os.path.join(folder, "qt_attribution.json")
        relative = os.path.relpath(folder, source)
        for entry in parse_attribution(json_path):
            files, trees = covered(entry, relative)
            if not (built & files or any(p.startswith(t + os.sep) for t in trees for p in built)):
                continue
            licence_files = entry.get("LicenseFiles", [])
            if "LicenseFile" in entry:
                licence_files = [entry["LicenseFile"]] + licence_files
            texts = []
            for name in licence_files:
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    texts.append({"File": os.path.normpath(os.path.join(relative, name)),
                                  "Text": f.read()})
            kept = {key: entry[key] for key in sorted(entry)}
            kept["AttributionFile"] = os.path.join(relative, "qt_attribution.json")
            kept["LicenseTexts"] = texts
            components.append(kept)
    components.sort(key=lambda c: (c.get("Name", ""), c.get("Id", ""), c["AttributionFile"]))
    with open(output, "w", encoding="utf-8") as f:
        json.dump(components, f, indent=1, ensure_ascii=False, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
