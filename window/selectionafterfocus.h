// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

// Qt's line edit selects its text as Tab brings the focus in, and only then tells screen readers
// of the focus. Orca 48 may then take the focus from the caret's move that the selection makes,
// silently, and never say the field's name. With a screen reader on, the field here takes the
// focus first and selects its text right after, once Qt has reported the focus. Whatever the
// user does before that (a key typed at once, a click) finds the field as it would have.
class SelectionAfterFocus : public QObject {
    Q_OBJECT

public:
    // Whether a screen reader listens; Qt's own word unless a test says.
    using ScreenReaderOn = std::function<bool()>;

    explicit SelectionAfterFocus(
        QLineEdit *edit, ScreenReaderOn screenReaderOn = ScreenReaderOn()); // owned by the field

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void selectNow();

    QLineEdit *m_edit;
    ScreenReaderOn m_screenReaderOn;
    bool m_pending = false;
};
