// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleInterface>

// For QAccessible::installFactory: what screen readers see of the window's own classes. The form
// is a window (Qt takes a plain top-level widget for a filler), the reply label a
// ReplyLabelAccessible, a line edit a LineEditAccessible; anything else is left to Qt.
QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object);
