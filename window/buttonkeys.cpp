// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/buttonkeys.h"

#include "window/keytimes.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

#include <utility>

namespace {
bool pressesButtons(const QKeyEvent *key)
{
    return key->key() == Qt::Key_Space || key->key() == Qt::Key_Return
        || key->key() == Qt::Key_Enter;
}
} // namespace

ButtonKeys::ButtonKeys(QObject *parent, KeyDown keyDown)
    : QObject(parent), m_keyDown(std::move(keyDown)), m_keyTimes(new KeyTimes(this))
{
}

ButtonKeys::~ButtonKeys() = default;

void ButtonKeys::watch(QAbstractButton *button)
{
    button->installEventFilter(this);
    m_keyTimes->watch(button);
}

bool ButtonKeys::eventFilter(QObject *watched, QEvent *event)
{
    // Events come to a button being destroyed too, when it is no QAbstractButton any more.
    auto *button = qobject_cast<QAbstractButton *>(watched);
    if (!button)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        m_keyTimes->restore(*static_cast<QKeyEvent *>(event));
        return press(button, static_cast<QKeyEvent *>(event));
    case QEvent::KeyRelease:
        m_keyTimes->restore(*static_cast<QKeyEvent *>(event));
        return release(button, static_cast<QKeyEvent *>(event));
    case QEvent::FocusOut:
        // What goes down elsewhere is no repeat of a release here. A release held back was
        // real after all: it lets go of Space before the button does so itself.
        handOn(button);
        return false;
    default:
        return false;
    }
}

bool ButtonKeys::press(QAbstractButton *button, const QKeyEvent *key)
{
    if (!pressesButtons(key))
        return false;
    const bool repeat = key->isAutoRepeat()
        || (m_lastRelease && m_lastRelease->scanCode == key->nativeScanCode()
            && m_lastRelease->time == key->timestamp());
    if (repeat) {
        m_lastRelease.reset();
        return true;
    }
    // The key was let go and pressed again before its release was read: that release was real,
    // and presses as any release does.
    handOn(button);
    if (key->key() == Qt::Key_Space)
        return false; // the button goes down, and is clicked as Space comes up
    button->click();
    return true;
}

bool ButtonKeys::release(QAbstractButton *button, const QKeyEvent *key)
{
    if (!pressesButtons(key) || m_replaying)
        return false;
    // Another key's release comes first: the one held back was real.
    handOn(button);
    if (key->isAutoRepeat())
        return false; // Qt saw the repeat's press: the button ignores this release
    // A key copy whose time could not be found again (the first keys after a screen reader
    // came, say): no press could be matched with this release by it.
    if (key->nativeScanCode() == 0 || key->timestamp() == 0)
        return false;
    const std::optional<bool> down = m_keyDown(key->nativeScanCode());
    if (!down)
        return false; // Qt's word is all there is
    m_lastRelease = Release {key->nativeScanCode(), key->timestamp(), nullptr};
    if (!*down)
        return false; // let go for real
    // A repeat's release, or the key let go and pressed again already: the next press tells.
    m_lastRelease->heldBack.reset(static_cast<QKeyEvent *>(key->clone()));
    return true;
}

void ButtonKeys::handOn(QAbstractButton *button)
{
    const std::optional<Release> last = std::exchange(m_lastRelease, std::nullopt);
    if (!last || !last->heldBack)
        return;
    m_replaying = true;
    QCoreApplication::sendEvent(button, last->heldBack.get());
    m_replaying = false;
}
