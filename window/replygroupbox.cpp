// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/replygroupbox.h"

#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionGroupBox>

ReplyGroupBox::ReplyGroupBox(QWidget *parent) : QGroupBox(parent) { }

void ReplyGroupBox::paintEvent(QPaintEvent *event)
{
    // Other styles may fill or tint the contents (Fusion does): they draw it all.
    if (style()->name() == QLatin1String("windows")) {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect contents = style()->subControlRect(
            QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
        if (contents.contains(event->rect()))
            return;
    }
    QGroupBox::paintEvent(event);
}
