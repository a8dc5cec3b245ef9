// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include <QGroupBox>

// The group around the reply label. The label is see-through, so each reply repaints the group
// behind it; the classic style draws a group's title and frame outside its contents and nothing
// inside them, so a repaint wholly inside the contents draws nothing here, rather than laying out
// and drawing the title once more under the clip.
class ReplyGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit ReplyGroupBox(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
