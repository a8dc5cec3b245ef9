// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/selectionafterfocus.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

SelectionAfterFocus::SelectionAfterFocus(QLineEdit *edit, ScreenReaderOn screenReaderOn)
    : QObject(edit), m_edit(edit), m_screenReaderOn(std::move(screenReaderOn))
{
    if (!m_screenReaderOn)
        m_screenReaderOn = [] { return QAccessible::isActive(); };
    edit->installEventFilter(this);
}

bool SelectionAfterFocus::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The reasons for which a line edit selects its text as the focus comes in.
        const bool selects = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        if (!selects || !m_screenReaderOn() || m_edit->hasSelectedText())
            return false;
        // The field takes the focus as for any other reason, which selects nothing; Qt reports
        // the focus once this returns, and the selection follows.
        QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(m_edit, &plain);
        m_pending = true;
        QMetaObject::invokeMethod(this, &SelectionAfterFocus::selectNow, Qt::QueuedConnection);
        return true;
    }
    case QEvent::KeyPress:
    case QEvent::InputMethod:
        selectNow(); // a key typed at once replaces the address, as without a screen reader
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::FocusOut:
        m_pending = false; // a click places the caret; the focus went on
        return false;
    default:
        return false;
    }
}

void SelectionAfterFocus::selectNow()
{
    if (!m_pending)
        return;
    m_pending = false;
    m_edit->selectAll();
}
