// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/programlog.h"

#include <windows.h>

void WriteLogLine(const QString &line)
{
    const std::wstring text = line.toStdWString();
    OutputDebugStringW((text + L"\n").c_str());
    // No source is registered, and none needs to be: the portable program installs nothing, so
    // Event Viewer says it has no description for the event and shows the line as its text.
    HANDLE log = RegisterEventSourceW(nullptr, L"varnex");
    if (!log)
        return;
    const wchar_t *strings[] = {text.c_str()};
    ReportEventW(log, EVENTLOG_WARNING_TYPE, 0, 1, nullptr, 1, 0, strings, nullptr);
    DeregisterEventSource(log);
}
