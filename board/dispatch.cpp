// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "board/dispatch.h"

#include "board/exception.h"

#include <QDebug>

namespace {
FailureDisplay &display()
{
    static FailureDisplay installed
        = [](const Exception &failure) { qWarning().noquote() << failure.Message(); };
    return installed;
}
} // namespace

void SetFailureDisplay(FailureDisplay newDisplay)
{
    display() = std::move(newDisplay);
}

void ShowFailure(const std::exception_ptr &failure, bool dropAbort)
{
    try {
        std::rethrow_exception(failure);
    } catch (const EAbort &abort) {
        if (!dropAbort)
            display()(abort);
    } catch (const Exception &exception) {
        display()(exception);
    } catch (...) {
        display()(Exception());
    }
}
