#include "window/replylabel.h"

#include <QPainter>
#include <QStyle>

namespace {
constexpr int DrawFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextExpandTabs;
}

ReplyLabel::ReplyLabel(QWidget *parent) : QLabel(parent)
{
    // Display only: nothing in a reply becomes markup, a link or something to click.
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
}

QString ReplyLabel::DrawnText(const QString &text)
{
    QString drawn = text;
    drawn.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    drawn.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return drawn;
}

QSize ReplyLabel::sizeHint() const
{
    // An empty label keeps the room of one blank, so it does not collapse to nothing.
    const QString drawn = text().isEmpty() ? QStringLiteral(" ") : DrawnText(text());
    const QSize textSize = fontMetrics().size(DrawFlags, drawn);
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
    style()->drawItemText(&painter, contentsRect(), DrawFlags, palette(), isEnabled(),
        DrawnText(text()), foregroundRole());
}
