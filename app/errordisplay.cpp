#include "app/errordisplay.h"

#include "board/exception.h"
#include "window/unit1.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {
ErrorBox &replacement()
{
    static ErrorBox box;
    return box;
}

void showModalBox(const QString &text, const QString &caption)
{
    // While the control window is up the box is its dialog: the window manager then keeps the
    // box with the window and above it, instead of treating it as a window of its own.
    QWidget *owner = Form1 && Form1->isVisible() ? Form1 : nullptr;
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText); // a message may quote what arrived from the network
    box.exec();
}
} // namespace

QString ErrorText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

QString ApplicationTitle(const QString &programFile)
{
    const QString name = QFileInfo(programFile).fileName();
    const QString base = name.left(name.indexOf(QLatin1Char('.')));
    return base.left(1) + base.mid(1).toLower();
}

void ShowException(const Exception &failure)
{
    const QString text = ErrorText(failure.Message());
    const QString caption = ApplicationTitle(QCoreApplication::applicationFilePath());
    if (replacement())
        replacement()(text, caption);
    else
        showModalBox(text, caption);
}

void SetErrorBox(ErrorBox box)
{
    replacement() = std::move(box);
}
