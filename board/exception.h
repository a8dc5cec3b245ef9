// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <utility>

// A failure that ends what the program was doing; its message is meant for the user.
class Exception {
public:
    explicit Exception(QString message = {}) : m_message(std::move(message)) { }
    virtual ~Exception() = default;

    const QString &Message() const { return m_message; }

private:
    QString m_message;
};

// Ends a handler quietly: the dispatch drops it without showing anything.
class EAbort : public Exception {
public:
    using Exception::Exception;
};
