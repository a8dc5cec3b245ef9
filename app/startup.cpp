// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "app/closeaftersending.h"
#include "app/endrequests.h"
#include "app/endwithoutwaiting.h"
#include "app/errordisplay.h"
#include "board/dispatch.h"
#include "board/tnmudp.h"
#include "window/unit1.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

#include <memory>

namespace {
// Runs its action once the window is first on screen. A box opened before then comes up while
// the window manager has not yet taken the window in; after it, the box has a managed window to
// stand on.
class FirstExposure : public QObject {
public:
    FirstExposure(QWidget *widget, std::function<void()> action)
        : QObject(widget), m_widget(widget), m_action(std::move(action))
    {
        if (widget->windowHandle()->isExposed())
            run();
        else
            widget->windowHandle()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && m_widget->windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            run();
        }
        return false;
    }

private:
    void run()
    {
        // Out of the exposure's own handling: the action may open a modal box.
        QTimer::singleShot(0, m_widget, std::move(m_action));
        deleteLater();
    }

    QWidget *m_widget;
    std::function<void()> m_action;
};
} // namespace

void PrepareProcess()
{
    // Qt's own event loop rather than GLib's, which the program has no use for (it runs no GLib
    // code and opens no GTK dialog). GLib's loop writes its wake-up descriptor for every event
    // posted, and a reply posts two (the label's new size and its repaint); Qt's writes it once
    // per turn. Set empty, the variable gives GLib's loop back.
    if (!qEnvironmentVariableIsSet("QT_NO_GLIB"))
        qputenv("QT_NO_GLIB", "1");
}

void PrepareApplication()
{
    SetFailureDisplay(ShowException);
    // The layout puts the address field where other styles draw the group's title; the classic
    // style draws the title on the frame line, as the layout expects.
    QApplication::setStyle(QStringLiteral("Windows"));
}

void RunGuarded(const std::function<void()> &steps)
{
    try {
        steps();
    } catch (...) {
        ShowFailure(std::current_exception(), false);
    }
}

int RunApplication()
{
    PrepareApplication();
    std::unique_ptr<TForm1> window;
    RunGuarded([&] {
        window = std::make_unique<TForm1>();
        Form1 = window.get();
        Form1->show();
        // Once the window is on screen, say so if another program holds our port.
        new FirstExposure(Form1, [] { Dispatch([] { Form1->NMUDP1->CheckBound(); }); });
        // What the user pressed before closing still goes out, or fails in its box, first;
        // any other end waits for nothing. A second close lets the window close, and Qt quits
        // when its last window has closed; the session's end and the system's signals quit too.
        new CloseAfterSending(Form1, Form1->NMUDP1);
        new EndWithoutWaiting(Form1, Form1->NMUDP1);
        new EndRequests(Form1);
        QApplication::exec();
    });
    Form1 = nullptr;
    return 0;
}
