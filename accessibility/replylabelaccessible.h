// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessibleWidget>

class QLabel;

// What a screen reader sees of the reply label: a notification whose name and text are the reply
// as drawn, and empty before the first reply (Qt would otherwise name an empty label after the
// group around it, "COMMAND").
class ReplyLabelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReplyLabelAccessible(QLabel *label);

    QString text(QAccessible::Text t) const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // Read only: no caret, no selection.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override;
    void addSelection(int startOffset, int endOffset) override;
    void removeSelection(int selectionIndex) override;
    void setSelection(int selectionIndex, int startOffset, int endOffset) override;
    int cursorPosition() const override;
    void setCursorPosition(int position) override;
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int startIndex, int endIndex) override;
    QString attributes(int offset, int *startOffset, int *endOffset) const override;
    // Words and sentences answered here: Qt's own answer spins for good at the text's ends.
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override;
    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset,
        int *endOffset) const override;
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
        int *startOffset, int *endOffset) const override;

    // Tells assistive technology that the label now shows a new reply in place of the one given.
    void announce(const QString &replaced);

private:
    QString shown() const;
};

// Announces the reply just put in the label in place of the text it had, the same reply again
// too: its text changes, and the notification shows anew, which Orca speaks wherever the focus
// is. The replaced text is the label's, whether or not a screen reader listened to it.
void AnnounceReply(QLabel *label, const QString &replaced);
