// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/replylabel.h"

#include "accessibility/replylabelaccessible.h"

#include <QPainter>
#include <QStyle>
#include <QtMath>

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

void ReplyLabel::showReply(const QString &reply)
{
    const QString replaced = text();
    setText(reply);
    adjustSize();
    // Shown in this turn of the event loop, not after another one for the posted repaint.
    repaint();
    AnnounceReply(this, replaced);
}

const QString &ReplyLabel::shownText() const
{
    // The room from the label's place to the parent's right and bottom edges, which clip it.
    const QWidget *parent = parentWidget();
    const QSize room = parent ? QSize(parent->width() - x(), parent->height() - y())
                              : QSize(Unbounded, Unbounded);
    const QString current = text();
    const bool sameFont = m_visible && font() == m_visible->font();
    if (sameFont && current.isSharedWith(m_shownFrom) && room == m_shownRoom
        && logicalDpiY() == m_shownDpi)
        return m_shown;
    if (!sameFont)
        m_visible.emplace(font());
    m_shownFrom = current;
    m_shownRoom = room;
    m_shownDpi = logicalDpiY();
    // An empty label keeps the room of one blank, so it does not collapse to nothing.
    m_shownCut = false;
    m_shown = current.isEmpty() ? QStringLiteral(" ") : m_visible->of(current, room, &m_shownCut);
    layOut();
    return m_shown;
}

// Right to left, or greyed out, the style draws the text its own way: it measures and draws it
// each time.
bool ReplyLabel::laysOutItself() const
{
    return layoutDirection() == Qt::LeftToRight && isEnabled();
}

void ReplyLabel::layOut() const
{
    m_layout.reset();
    if (!laysOutItself())
        return;
    // As QPainter::drawText does with DrawFlags: CR a blank, LF a line break, no wrapping; each
    // line on a whole pixel, the font's leading between lines, tab stops eight x's apart; in
    // the painter's font.
    QString text = m_shown;
    for (QChar &c : text) {
        if (c == u'\r')
            c = u' ';
        else if (c == u'\n')
            c = QChar::LineSeparator;
    }
    const QFont font(this->font(), this);
    m_layout = std::make_unique<QTextLayout>(text, font);
    m_layout->setCacheEnabled(true);
    const QFontMetricsF metrics(font);
    QTextOption option = m_layout->textOption();
    option.setTabStopDistance(qRound(metrics.horizontalAdvance(u'x') * 8));
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    m_layout->setTextOption(option);
    const qreal leading = metrics.leading();
    qreal height = -leading;
    qreal width = 0;
    m_layout->beginLayout();
    for (QTextLine line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(Unbounded);
        height = qCeil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.ascent() + line.descent();
        width = qMax(width, line.naturalTextWidth());
    }
    m_layout->endLayout();
    m_layoutBounds = QRectF(0, 0, width, height);
}

QSize ReplyLabel::sizeHint() const
{
    const QString &shown = shownText();
    QSize textSize;
    if (m_shownCut)
        textSize = m_visible->reach(m_shownRoom);
    else if (m_layout)
        textSize = m_layoutBounds.toAlignedRect().size();
    else
        textSize = fontMetrics().size(DrawFlags, shown);
    const QMargins margins = contentsMargins();
    return textSize.grownBy(margins);
}

QSize ReplyLabel::minimumSizeHint() const
{
    return sizeHint();
}

void ReplyLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QString &shown = shownText();
    const QRect room = contentsRect();
    if (!m_layout || !laysOutItself()) {
        // No Qt::TextShowMnemonic: "&" is part of the reply, not an accelerator mark.
        style()->drawItemText(
            &painter, room, DrawFlags, palette(), isEnabled(), shown, foregroundRole());
        return;
    }
    painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
    if (!QRectF(room).contains(m_layoutBounds.translated(room.topLeft())))
        painter.setClipRect(room, Qt::IntersectClip);
    for (int i = 0; i < m_layout->lineCount(); ++i)
        m_layout->lineAt(i).draw(&painter, room.topLeft());
}
