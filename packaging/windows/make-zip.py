#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2015-2026 VARNEX
# SPDX-License-Identifier: MIT
"""Packs the portable form: a zip of one folder, FOLDER, holding each FILE under its own name.

    make-zip.py EPOCH_FILE OUTPUT FOLDER FILE...

The same bytes for the same files: entries in name order, each dated at the time in EPOCH_FILE
(the commit's, source-date-epoch.cmake) as UTC, with the same attributes whoever packs them and
no extra fields (no Unix times, owners or modes).
"""
import os
import sys
import time
import zipfile


def main():
    epoch_file, output, folder, *files = sys.argv[1:]
    with open(epoch_file, encoding="ascii") as f:
        date = time.gmtime(int(f.read().strip()))[:6]
    entries = sorted(files, key=os.path.basename)
    with zipfile.ZipFile(output + ".part", "w") as archive:
        directory = zipfile.ZipInfo(folder + "/", date)
        directory.create_system = 0
        directory.external_attr = 0x10
        archive.writestr(directory, b"")
        for path in entries:
            info = zipfile.ZipInfo(f"{folder}/{os.path.basename(path)}", date)
            info.create_system = 0
            info.external_attr = 0
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(path, "rb") as f:
                archive.writestr(info, f.read(), compresslevel=9)
    os.replace(output + ".part", output)


if __name__ == "__main__":
    main()
