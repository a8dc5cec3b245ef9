// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#pragma once

#include "ui_unit1.h"

#include <QWidget>

class TNMUDP;

// The control window: the board's address, five command buttons and the red reply label.
// Its controls come from unit1.ui; its code is the handlers below.
class TForm1 : public QWidget, public Ui::TForm1 {
    Q_OBJECT

public:
    // Throws UDPSockError when the endpoint cannot make its socket.
    explicit TForm1(QWidget *parent = nullptr);

    TNMUDP *NMUDP1;

    // Handlers; they may throw, and are reached from Qt only through Dispatch.
    void NMUDP1DataReceived(QObject *Sender, int NumberBytes, const QString &FromIP, int Port);
    void Button2Click(QObject *Sender);
    void Button3Click(QObject *Sender);
    void Button5Click(QObject *Sender);
    void Button4Click(QObject *Sender);
    void Button1Click(QObject *Sender);

protected:
    void changeEvent(QEvent *event) override;

private:
    // The design's point size as pixels at 96 dpi, in the face in use.
    void pinFontToDesignPixels(QWidget *widget);
};

// The one control window, set by the start-up.
extern TForm1 *Form1;
