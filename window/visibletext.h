// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QRawFont>
#include <QSize>
#include <QString>

#include <array>

// The part of a reply, drawn from the top left with tabs expanded and CR, LF or CR LF breaking
// lines, that can show in a room of the given size: the lines whose top lies within it, each
// cut well past the room's right edge. What lies further is never on screen, and measuring or
// drawing it would cost for nothing. A cut line keeps one of each character its face lacks
// from the part cut off: a fallback face can make the whole line taller.
// The result has LF for every line break, as Qt draws them.
class VisibleText {
public:
    explicit VisibleText(const QFont &font);

    const QFont &font() const { return m_font; }
    // Sets cut when anything was left out: a line cut, or lines below the room.
    QString of(const QString &text, const QSize &room, bool *cut);
    // The room with what lies past its edges that a cut text still holds.
    QSize reach(const QSize &room) const;

private:
    struct Glyph {
        qreal advance = -1; // not looked up yet
        bool inFace = true;
    };
    const Glyph &glyph(QChar c)
    {
        Glyph &g = c.unicode() < m_latin.size() ? m_latin[c.unicode()] : m_others[c.unicode()];
        if (g.advance < 0)
            lookUp(c, g);
        return g;
    }
    void lookUp(QChar c, Glyph &g) const;
    qreal tabStop();

    QFont m_font;
    QFontMetricsF m_metrics;
    QRawFont m_face; // the face itself, without fallbacks
    qreal m_tabStop = -1;
    std::array<Glyph, 256> m_latin {};
    QHash<char16_t, Glyph> m_others;
};
