// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/unit1.h"

#include "board/commands.h"
#include "board/dispatch.h"
#include "board/replies.h"
#include "board/sendcommand.h"
#include "board/tnmudp.h"
#include "window/accessiblefactory.h"
#include "window/buttonkeys.h"
#include "window/selectionafterfocus.h"
#include "window/unit1design.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

TForm1 *Form1 = nullptr;

namespace {
// The design's face where it is installed, else the first close face that is; looked up once.
// Naming it spares Qt its search for a fallback of a missing face, which draws the same.
QString faceInUse()
{
    static const QString face = [] {
        for (const QString &candidate :
            QStringList {Unit1Design::DesignFace} + Unit1Design::CloseFaces) {
            if (!QFontDatabase::styles(candidate).isEmpty())
                return candidate;
        }
        return Unit1Design::DesignFace; // none installed: Qt's own fallback
    }();
    return face;
}
} // namespace

TForm1::TForm1(QWidget *parent) : QWidget(parent)
{
    QFont::insertSubstitutions(Unit1Design::DesignFace, Unit1Design::CloseFaces);
    QAccessible::installFactory(&AccessibleFactory);
    setupUi(this); // the window's font is pinned as soon as it is set (changeEvent)
    pinFontToDesignPixels(Label1);
    // The program's icon, read as the PNG it is: asked to guess the format, Qt would load every
    // image plugin it has to ask them first.
    QImageReader icon(QStringLiteral(":/icons/varnex.png"), "png");
    icon.setAutoDetectImageFormat(false);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // The title bar Qt 6.4 draws on Wayland centres the title over the whole bar, its icon over
    // the title's first letters. There the desktop shows the menu entry's icon, not the window's.
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
#endif
        setWindowIcon(QIcon(QPixmap::fromImage(icon.read())));

    // Fixed frame: system menu, minimize and close, no maximize.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
        | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    move(Unit1Design::Position);

    NMUDP1 = new TNMUDP(Unit1Design::NMUDP1::LocalPort, this);
    NMUDP1->setRemoteHost(Unit1Design::NMUDP1::RemoteHost);
    NMUDP1->setRemotePort(Unit1Design::NMUDP1::RemotePort);
    connect(NMUDP1, &TNMUDP::OnDataReceived, this,
        [this](QObject *sender, int numberBytes, const QString &fromIP, int port) {
            Dispatch([&] { NMUDP1DataReceived(sender, numberBytes, fromIP, port); });
        });

    auto *keys = new ButtonKeys(this);
    const auto wire = [this, keys](QPushButton *button, void (TForm1::*handler)(QObject *)) {
        connect(button, &QPushButton::clicked, this,
            [this, button, handler] { Dispatch([&] { (this->*handler)(button); }); });
        keys->watch(button);
    };
    wire(Button1, &TForm1::Button1Click);
    wire(Button2, &TForm1::Button2Click);
    wire(Button3, &TForm1::Button3Click);
    wire(Button4, &TForm1::Button4Click);
    wire(Button5, &TForm1::Button5Click);

    new SelectionAfterFocus(Edit1);

    // The address starts selected, so a board address typed at once replaces the default.
    Edit1->setFocus();
    Edit1->selectAll();
}

void TForm1::pinFontToDesignPixels(QWidget *widget)
{
    QFont font = widget->font();
    bool changed = false;
    if (font.pointSizeF() > 0) {
        font.setPixelSize(qRound(font.pointSizeF() * Unit1Design::PixelsPerInch / 72));
        changed = true;
    }
    if (font.family() == Unit1Design::DesignFace && faceInUse() != Unit1Design::DesignFace) {
        font.setFamily(faceInUse());
        changed = true;
    }
    if (changed)
        widget->setFont(font);
}

void TForm1::changeEvent(QEvent *event)
{
    // setupUi sets the design's font before it makes the controls: pin it at once, so that no
    // control measures its text in the face asked for or at a size the window will not keep.
    if (event->type() == QEvent::FontChange)
        pinFontToDesignPixels(this);
    QWidget::changeEvent(event);
}

void TForm1::NMUDP1DataReceived(QObject *, int NumberBytes, const QString &FromIP, int)
{
    // Only the board may write here; a stranger on the network is ignored.
    if (NumberBytes < 0 || !IsFromBoard(FromIP, NMUDP1->LastRemoteAddress(), Edit1->text()))
        return;
    QByteArray buffer(NumberBytes, Qt::Uninitialized);
    int length = NumberBytes;
    NMUDP1->ReadDatagram(buffer.data(), length);
    Label1->showReply(ReplyText(buffer.data(), length));
}

void TForm1::Button2Click(QObject *)
{
    SendCommand(Command::Relay1On, Edit1->text(), *NMUDP1);
}

void TForm1::Button3Click(QObject *)
{
    SendCommand(Command::Relay1Off, Edit1->text(), *NMUDP1);
}

void TForm1::Button5Click(QObject *)
{
    SendCommand(Command::Relay2On, Edit1->text(), *NMUDP1);
}

void TForm1::Button4Click(QObject *)
{
    SendCommand(Command::Relay2Off, Edit1->text(), *NMUDP1);
}

void TForm1::Button1Click(QObject *)
{
    SendCommand(Command::GetAll, Edit1->text(), *NMUDP1);
}
