#include "app/errordisplay.h"

#include "board/exception.h"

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
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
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
