// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "accessibility/replylabelaccessible.h"

#include "accessibility/plaintextattributes.h"
#include "accessibility/textpieces.h"

#include <QFontMetrics>
#include <QLabel>

namespace {
// A reply as it reads on screen: CR, LF and CR LF each one line break.
QString asDrawn(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}
} // namespace

ReplyLabelAccessible::ReplyLabelAccessible(QLabel *label)
    : QAccessibleWidget(label, QAccessible::Notification)
{
}

QString ReplyLabelAccessible::shown() const
{
    return asDrawn(static_cast<const QLabel *>(widget())->text());
}

QString ReplyLabelAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return shown();
    return QAccessibleWidget::text(t);
}

void *ReplyLabelAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

void ReplyLabelAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

int ReplyLabelAccessible::selectionCount() const
{
    return 0;
}

void ReplyLabelAccessible::addSelection(int, int) { }

void ReplyLabelAccessible::removeSelection(int) { }

void ReplyLabelAccessible::setSelection(int, int, int) { }

int ReplyLabelAccessible::cursorPosition() const
{
    return 0;
}

void ReplyLabelAccessible::setCursorPosition(int) { }

QString ReplyLabelAccessible::text(int startOffset, int endOffset) const
{
    // A reversed range reads nothing: mid() would take a negative length as "to the end".
    if (startOffset > endOffset)
        return {};
    return shown().mid(startOffset, endOffset - startOffset);
}

int ReplyLabelAccessible::characterCount() const
{
    return static_cast<int>(shown().size());
}

QRect ReplyLabelAccessible::characterRect(int offset) const
{
    // Where the character is drawn: its line, and the width of what comes before it there.
    const QString drawn = shown();
    if (offset < 0 || offset >= drawn.size())
        return {};
    // (A search back from -1 would start at the end: the first character has no line before.)
    const auto lineStart = offset > 0 ? drawn.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1 : 0;
    const auto lineNumber = static_cast<int>(drawn.left(lineStart).count(QLatin1Char('\n')));
    const QFontMetrics metrics = widget()->fontMetrics();
    const auto width = [&metrics](const QString &part) {
        return metrics.size(Qt::TextExpandTabs, part).width();
    };
    const QString before = drawn.mid(lineStart, offset - lineStart);
    const int left = width(before);
    const QPoint topLeft
        = widget()->contentsRect().topLeft() + QPoint(left, lineNumber * metrics.lineSpacing());
    return {widget()->mapToGlobal(topLeft),
        QSize(width(before + drawn.at(offset)) - left, metrics.height())};
}

int ReplyLabelAccessible::offsetAtPoint(const QPoint &) const
{
    return -1;
}

void ReplyLabelAccessible::scrollToSubstring(int, int) { }

QString ReplyLabelAccessible::attributes(int, int *startOffset, int *endOffset) const
{
    return PlainTextAttributes(characterCount(), startOffset, endOffset);
}

QString ReplyLabelAccessible::textBeforeOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    if (IsTextPieceBoundary(boundaryType))
        return TextPiece(shown(), offset, boundaryType, TextSide::Before, startOffset, endOffset);
    return QAccessibleTextInterface::textBeforeOffset(offset, boundaryType, startOffset, endOffset);
}

QString ReplyLabelAccessible::textAtOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    if (IsTextPieceBoundary(boundaryType))
        return TextPiece(shown(), offset, boundaryType, TextSide::At, startOffset, endOffset);
    return QAccessibleTextInterface::textAtOffset(offset, boundaryType, startOffset, endOffset);
}

QString ReplyLabelAccessible::textAfterOffset(
    int offset, QAccessible::TextBoundaryType boundaryType, int *startOffset, int *endOffset) const
{
    if (IsTextPieceBoundary(boundaryType))
        return TextPiece(shown(), offset, boundaryType, TextSide::After, startOffset, endOffset);
    return QAccessibleTextInterface::textAfterOffset(offset, boundaryType, startOffset, endOffset);
}

void ReplyLabelAccessible::announce(const QString &replaced)
{
    QAccessibleTextUpdateEvent textEvent(widget(), 0, asDrawn(replaced), shown());
    QAccessible::updateAccessibility(&textEvent);
    // A notification that shows is spoken wherever the focus is: by Orca on Linux, and on
    // Windows, where our Qt makes a notification a polite live region, by NVDA or Narrator.
    // Qt 6.4 has no event that just asks for something to be spoken. The label stays on screen
    // meanwhile.
    QAccessibleEvent shownAgain(widget(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shownAgain);
}

void AnnounceReply(QLabel *label, const QString &replaced)
{
    if (!QAccessible::isActive())
        return;
    if (auto *iface
        = dynamic_cast<ReplyLabelAccessible *>(QAccessible::queryAccessibleInterface(label)))
        iface->announce(replaced);
}
