// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "accessibility/textpieces.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

bool IsTextPieceBoundary(QAccessible::TextBoundaryType boundary)
{
    return boundary == QAccessible::WordBoundary || boundary == QAccessible::SentenceBoundary;
}

QString TextPiece(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
    TextSide side, int *startOffset, int *endOffset)
{
    *startOffset = -1;
    *endOffset = -1;
    const int length = int(text.size());
    if (offset == -1)
        offset = length;
    if (length == 0 || offset < 0 || offset > length || !IsTextPieceBoundary(boundary))
        return {};

    // Every boundary lies further on than the one before, and the end is the last: the walk
    // ends, wherever it starts.
    QTextBoundaryFinder finder(boundary == QAccessible::WordBoundary
            ? QTextBoundaryFinder::Word
            : QTextBoundaryFinder::Sentence,
        text);
    QList<int> cuts {0};
    for (qsizetype at = finder.toNextBoundary(); at > 0 && at < length;) {
        if (finder.boundaryReasons()
            & (QTextBoundaryFinder::StartOfItem | QTextBoundaryFinder::EndOfItem))
            cuts.append(int(at));
        at = finder.toNextBoundary();
    }
    cuts.append(length);

    // The piece that holds the offset; the end is in the last one.
    const auto pieces = int(cuts.size()) - 1;
    int piece = int(std::upper_bound(cuts.cbegin(), cuts.cend(), offset) - cuts.cbegin()) - 1;
    piece = std::min(piece, pieces - 1);
    if (side == TextSide::Before)
        --piece;
    else if (side == TextSide::After)
        ++piece;
    if (piece < 0 || piece >= pieces)
        return {};
    *startOffset = cuts.at(piece);
    *endOffset = cuts.at(piece + 1);
    return text.mid(*startOffset, *endOffset - *startOffset);
}
