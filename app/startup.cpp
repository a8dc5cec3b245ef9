#include "app/startup.h"

#include "app/errordisplay.h"
#include "board/dispatch.h"
#include "board/tnmudp.h"
#include "window/unit1.h"

#include <QApplication>
#include <QTimer>

#include <memory>

void PrepareApplication()
{
    SetFailureDisplay(ShowException);
    // The layout puts the address field where other styles draw the group's title; the classic
    // style draws the title on the frame line, as the layout expects.
    QApplication::setStyle(QStringLiteral("Windows"));
}

int RunApplication()
{
    PrepareApplication();
    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
        Form1 = window.get();
        Form1->show();
        // Once the window is up, say so if another program holds our port.
        QTimer::singleShot(0, Form1, [] { Dispatch([] { Form1->NMUDP1->CheckBound(); }); });
        QApplication::exec();
    } catch (...) {
        ShowFailure(std::current_exception(), false);
    }
    Form1 = nullptr;
    return 0;
}
