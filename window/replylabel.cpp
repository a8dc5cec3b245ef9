#include "window/replylabel.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int DrawFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
constexpr int Unbounded = 1 << 24;
} // namespace

ReplyLabel::ReplyLabel(QWidget *parent) : QLabel(parent)
{
    // Display only: nothing in a reply becomes markup, a link or something to click.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

const QString &ReplyLabel::shownText() const
{
    // The room from the label's place to the parent's right and bottom edges, which clip it.
    const QWidget *parent = parentWidget();
    const QSize room = parent ? QSize(parent->width() - x(), parent->height() - y())
                              : QSize(Unbounded, Unbounded);
    const QString current = text();
    const bool sameFont = m_visible && font() == m_visible->font();
    if (sameFont && current.isSharedWith(m_shownFrom) && room == m_shownRoom)
        return m_shown;
    if (!sameFont)
        m_visible.emplace(font());
    m_shownFrom = current;
    m_shownRoom = room;
    // An empty label keeps the room of one blank, so it does not collapse to nothing.
    m_shownCut = false;
    m_shown = current.isEmpty() ? QStringLiteral(" ") : m_visible->of(current, room, &m_shownCut);
    return m_shown;
}

QSize ReplyLabel::sizeHint() const
{
    const QString &shown = shownText();
    const QSize textSize
        = m_shownCut ? m_visible->reach(m_shownRoom) : fontMetrics().size(DrawFlags, shown);
    const QMargins margins = contentsMargins();
    return textSize.grownBy(margins);
}

QSize ReplyLabel::minimumSizeHint() const
{
    return sizeHint();
}

void ReplyLabel::paintEvent(QPaintEvent *)
{
    // No Qt::TextShowMnemonic: "&" is part of the reply, not an accelerator mark.
    QPainter painter(this);
    style()->drawItemText(
        &painter, contentsRect(), DrawFlags, palette(), isEnabled(), shownText(), foregroundRole());
}
