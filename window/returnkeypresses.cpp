#include "window/returnkeypresses.h"

#include <QAbstractButton>
#include <QKeyEvent>

ReturnKeyPresses::ReturnKeyPresses(QObject *parent) : QObject(parent) { }

void ReturnKeyPresses::watch(QAbstractButton *button)
{
    button->installEventFilter(this);
}

bool ReturnKeyPresses::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // A held key presses once, as a held Space does.
    if (!key->isAutoRepeat())
        static_cast<QAbstractButton *>(watched)->click();
    return true;
}
