// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
// The DLLs that cmake/windows.cmake delay-loads, each loaded on its first call from System32
// alone, not from the program's own folder, which Windows searches first and which may be
// Downloads. A notification hook of the delay-load helper rather than a search order set in
// main(): a DLL may be first called before main(), by a static initialiser of Qt's.
#include <windows.h>

#include <delayimp.h>

namespace {
FARPROC WINAPI fromSystem32(unsigned notification, PDelayLoadInfo info)
{
    if (notification != dliNotePreLoadLibrary)
        return nullptr;
    HMODULE dll = LoadLibraryExA(info->szDll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!dll) {
        // Given nothing, the helper would search as Windows does, the program's folder first:
        // fail as it fails when a DLL is nowhere.
        const auto argument = reinterpret_cast<ULONG_PTR>(info);
        RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 1, &argument);
    }
    return reinterpret_cast<FARPROC>(dll);
}
} // namespace

// Read by the helper at each load; set before any code runs.
PfnDliHook __pfnDliNotifyHook2 = fromSystem32;
