#include "window/replylabelaccessible.h"

#include "window/plaintextattributes.h"
#include "window/replylabel.h"

#include <QFontMetrics>

ReplyLabelAccessible::ReplyLabelAccessible(ReplyLabel *label)
    : QAccessibleWidget(label, QAccessible::Notification), m_announced(shown())
{
}

QString ReplyLabelAccessible::shown() const
{
    // The reply as it reads on screen: CR, LF and CR LF each one line break.
    QString text = static_cast<const ReplyLabel *>(widget())->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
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
    const auto lineStart = drawn.lastIndexOf(QLatin1Char('\n'), offset - 1) + 1;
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

void ReplyLabelAccessible::announce()
{
    const QString reply = shown();
    QAccessibleTextUpdateEvent textEvent(widget(), 0, m_announced, reply);
    QAccessible::updateAccessibility(&textEvent);
    m_announced = reply;
    // Orca speaks a notification when it shows, whatever has the focus; Qt 6.4 has no event that
    // just asks for something to be spoken. The label stays on screen meanwhile.
    QAccessibleEvent shownEvent(widget(), QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shownEvent);
}

void AnnounceReply(ReplyLabel *label)
{
    if (!QAccessible::isActive())
        return;
    if (auto *iface
        = dynamic_cast<ReplyLabelAccessible *>(QAccessible::queryAccessibleInterface(label)))
        iface->announce();
}
