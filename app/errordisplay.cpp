// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "app/errordisplay.h"

#include "app/boxkeys.h"
#include "app/programlog.h"

#include "board/exception.h"
#include "window/unit1.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace {
// The texts of the box now open and of those waiting for it to close, in turn.
QStringList &toShow()
{
    static QStringList texts;
    return texts;
}

ErrorBox &replacement()
{
    static ErrorBox box;
    return box;
}

QString caption()
{
    return ApplicationTitle(QCoreApplication::applicationFilePath());
}

// Tells whether the user took the box away: by its button, its key, or the window manager's
// close. The application closes it too when it is asked to quit (at logout, say).
class Dismissal : public QObject {
public:
    explicit Dismissal(QMessageBox *box) : QObject(box)
    {
        connect(box, &QMessageBox::buttonClicked, this, [this] { m_byUser = true; });
        box->installEventFilter(this);
    }
    bool byUser() const { return m_byUser; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close && event->spontaneous())
            m_byUser = true;
        return false;
    }

private:
    bool m_byUser = false;
};

// Returns whether the user dismissed the box.
bool showModalBox(const QString &text, const QString &caption)
{
    // While the control window is up the box is its dialog: the window manager then keeps the
    // box with the window and above it, instead of treating it as a window of its own.
    QWidget *owner = Form1 && Form1->isVisible() ? Form1 : nullptr;
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText); // a message may quote what arrived from the network
    const Dismissal dismissal(&box);
    new BoxKeys(&box); // a key still down from the failed press does not dismiss it unread
    box.exec();
    return dismissal.byUser();
}
} // namespace

QString ErrorBoxText(const QString &message)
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
    // One box at a time. A box runs its own event loop, in which further failures can come
    // (lookups that fail while it is open): each is shown after it, in turn, rather than as a
    // stack of boxes to be closed newest first. A failure whose text is already open or waiting
    // adds nothing the user can read and is folded into that box: twenty presses against a dead
    // name server give one "Host Lookup Canceled.", not twenty.
    QStringList &texts = toShow();
    const QString text = ErrorBoxText(failure.Message());
    if (texts.contains(text))
        return;
    texts << text;
    if (texts.size() > 1)
        return; // the open box's loop shows it next
    while (!texts.isEmpty()) {
        if (replacement()) {
            replacement()(texts.first(), caption());
        } else if (!showModalBox(texts.first(), caption())) {
            // The application is ending (a logout) and took the box away unread; no box can
            // be shown any more. Rather than holding the logout up, the messages go to the log.
            LogUnreadErrors();
            break;
        }
        if (!texts.isEmpty()) // unless the end came while it was shown, and wrote them all
            texts.removeFirst();
    }
}

void LogException(const Exception &failure)
{
    WriteLogLine(caption() + QStringLiteral(": ") + ErrorBoxText(failure.Message()));
}

void LogUnreadErrors()
{
    QStringList &texts = toShow();
    for (const QString &unread : std::as_const(texts))
        WriteLogLine(caption() + QStringLiteral(": ") + unread);
    texts.clear();
}

void SetErrorBox(ErrorBox box)
{
    replacement() = std::move(box);
}
