// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// Holds a file open as a running program holds its own .exe: others may read it and write it,
// but not delete it. For the installer's tests under Wine (test-setup.sh), where it stands for a
// panel started after the installer found it closed.
//   hold_file.exe FILE FLAG
// Holds FILE while the file FLAG exists, and prints "held" once it holds it.
#include <stdio.h>
#include <windows.h>

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3) {
        fputs("usage: hold_file.exe FILE FLAG\n", stderr);
        return 2;
    }
    HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
        OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "cannot open the file: error %lu\n", GetLastError());
        return 1;
    }
    puts("held");
    fflush(stdout);
    while (GetFileAttributesW(argv[2]) != INVALID_FILE_ATTRIBUTES)
        Sleep(50);
    CloseHandle(file);
    return 0;
}
