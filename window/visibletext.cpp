// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/visibletext.h"

#include <QVarLengthArray>
#include <QtMath>

#include <cmath>

namespace {
// The drawn width of a line is taken to be at least its glyphs' advances over this: kerning
// takes far less than a third of any run of text.
constexpr qreal KerningAllowance = 1.5;

bool breaksLine(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}
} // namespace

VisibleText::VisibleText(const QFont &font)
    : m_font(font), m_metrics(font), m_face(QRawFont::fromFont(font))
{
}

void VisibleText::lookUp(QChar c, Glyph &g) const
{
    // Format characters (a soft hyphen) and marks that sit on the character before draw with no
    // width inside a line, whatever they measure alone.
    const QChar::Category category = c.category();
    const bool noWidth = category == QChar::Other_Format || category == QChar::Mark_NonSpacing
        || category == QChar::Mark_Enclosing;
    g.advance = noWidth ? 0 : m_metrics.horizontalAdvance(c);
    g.inFace = m_face.supportsCharacter(c);
}

qreal VisibleText::tabStop()
{
    if (m_tabStop < 0)
        m_tabStop = m_metrics.size(Qt::TextExpandTabs, QStringLiteral("\t")).width();
    return m_tabStop;
}

QSize VisibleText::reach(const QSize &room) const
{
    // Past the edges, room for glyphs that reach back over them and for the kerning of the
    // first glyph cut off.
    const int margin = qCeil(2 * m_metrics.height());
    return room.grownBy(QMargins(0, 0, margin, margin));
}

QString VisibleText::of(const QString &text, const QSize &room, bool *cut)
{
    const qreal width = KerningAllowance * reach(room).width();
    const qreal lineStep = m_metrics.height() + std::min<qreal>(0, m_metrics.leading());
    const int lines = std::max(1, int(std::ceil((room.height() + lineStep / 4) / lineStep)));

    const QChar *s = text.constData();
    const int n = int(text.size());
    QString shown;
    int i = 0;
    *cut = false;
    for (int line = 0; line < lines; ++line) {
        if (line > 0)
            shown += QLatin1Char('\n');
        const int start = i;
        for (qreal x = 0; i < n && !breaksLine(s[i]) && x < width; ++i) {
            if (s[i] == QLatin1Char('\t'))
                x = (std::floor(x / tabStop()) + 1) * tabStop();
            else
                x += glyph(s[i]).advance;
        }
        shown.append(s + start, i - start);
        *cut = *cut || (i < n && !breaksLine(s[i]));
        QVarLengthArray<QChar, 8> lacking;
        for (; i < n && !breaksLine(s[i]); ++i) {
            if (!glyph(s[i]).inFace && !lacking.contains(s[i]))
                lacking.append(s[i]);
        }
        shown.append(lacking.constData(), lacking.size());
        if (i == n)
            break;
        i += s[i] == QLatin1Char('\r') && i + 1 < n && s[i + 1] == QLatin1Char('\n') ? 2 : 1;
        *cut = *cut || line + 1 == lines;
    }
    return shown;
}
