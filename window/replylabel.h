// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "window/visibletext.h"

#include <QLabel>
#include <QTextLayout>

#include <memory>
#include <optional>

// The red label that shows the board's latest reply exactly as it came: plain text, "&" drawn
// as itself, tabs expanded, and CR, LF or CR LF each breaking the line while text() keeps them.
// adjustSize() fits it to its text; the group around it clips what runs past its edges. Only
// the part that can show within the group is drawn (VisibleText), and a reply cut to it is not
// measured: the label then spans the room to the group's edges and a little past them. So a
// long reply costs no more than a short one; text() and screen readers have the whole reply.
// What is shown is laid out once for both its size and its paint.
class ReplyLabel : public QLabel {
    Q_OBJECT

public:
    explicit ReplyLabel(QWidget *parent = nullptr);

    // Shows a reply from the board in place of what the label showed: fitted to it, drawn at
    // once, and told to screen readers, the same reply again too.
    void showReply(const QString &reply);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QString &shownText() const;
    bool laysOutItself() const;
    void layOut() const;

    // What shownText() was last made from, and what it made.
    mutable QString m_shownFrom;
    mutable QSize m_shownRoom;
    mutable QString m_shown;
    mutable bool m_shownCut = false;
    mutable int m_shownDpi = 0;
    mutable std::optional<VisibleText> m_visible; // made with the first reply, not at start-up
    // m_shown laid out as QPainter::drawText lays out text, and the size it takes.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable QRectF m_layoutBounds;
};
