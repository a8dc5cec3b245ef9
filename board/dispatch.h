// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>

class Exception;

// Debian's Qt Widgets and Gui are built without exception support: an exception unwinding
// through their frames skips their clean-up. So every handler that Qt calls (clicks, arrivals,
// lookup results) runs inside Dispatch, which never lets one escape.

// Where failures are shown; the application installs the error box, tests a recorder.
using FailureDisplay = std::function<void(const Exception &)>;
void SetFailureDisplay(FailureDisplay display);

// Shows a caught failure: an Exception as it is, anything else as an Exception with an empty
// message. With dropAbort, an EAbort is dropped instead.
void ShowFailure(const std::exception_ptr &failure, bool dropAbort);

template<typename Handler>
void Dispatch(Handler &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        ShowFailure(std::current_exception(), true);
    }
}
