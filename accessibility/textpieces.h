// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QAccessible>
#include <QString>

// The words and sentences of a text as screen readers ask for them, at, before or after an
// offset. Pieces are cut where QTextBoundaryFinder says an item starts or ends, so the blanks and
// marks between two words are a piece of their own. Offset -1 and the text's length both stand
// for the end, which belongs to the last piece; an empty text, or an offset outside it, has no
// piece: an empty string with -1 for both offsets.
enum class TextSide { Before, At, After };

// Whether TextPiece answers questions with this boundary (words and sentences).
bool IsTextPieceBoundary(QAccessible::TextBoundaryType boundary);

QString TextPiece(const QString &text, int offset, QAccessible::TextBoundaryType boundary,
    TextSide side, int *startOffset, int *endOffset);
