// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "window/closekeys.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <algorithm>
#include <iterator>

namespace {
// Drops the repeats of Alt+F4 for one window before Windows makes each a close of its own.
class FirstPressOnly : public QObject, public QAbstractNativeEventFilter {
public:
    explicit FirstPressOnly(QWidget *window) : QObject(window), m_window(window)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FirstPressOnly() override { QCoreApplication::instance()->removeNativeEventFilter(this); }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *result) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        // Bit 30: the key was down before this message, which is a repeat of it.
        constexpr LPARAM WasDown = LPARAM(1) << 30;
        if (msg->message != WM_SYSKEYDOWN || msg->wParam != VK_F4 || !(msg->lParam & WasDown))
            return false;
        const auto window = reinterpret_cast<HWND>(m_window->internalWinId());
        if (!window || GetAncestor(msg->hwnd, GA_ROOT) != window)
            return false;
        if (result) // none where the event loop asks, before the message is dispatched
            *result = 0;
        return true;
    }

private:
    QWidget *const m_window;
};

// The modifiers, and the mouse buttons, which have virtual-key codes too.
bool neverCloses(int key)
{
    static constexpr int keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2,
        VK_SHIFT, VK_LSHIFT, VK_RSHIFT, VK_CONTROL, VK_LCONTROL, VK_RCONTROL, VK_MENU, VK_LMENU,
        VK_RMENU, VK_LWIN, VK_RWIN};
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}
} // namespace

std::optional<std::bitset<256>> CloseKeysDown()
{
    std::bitset<256> down;
    for (int key = 1; key < 256; ++key) {
        // The state now, not as of the message in hand: a key let go since counts as up.
        if (!neverCloses(key))
            down[std::size_t(key)] = (GetAsyncKeyState(key) & 0x8000) != 0;
    }
    return down;
}

void CloseOnFirstPressOnly(QWidget *window)
{
    new FirstPressOnly(window);
}
