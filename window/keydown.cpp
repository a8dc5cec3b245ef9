#include "window/keydown.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

std::optional<bool> KeyDownAtServer(quint32 nativeScanCode)
{
#if QT_CONFIG(xcb)
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Not X11 without a connection: the offscreen platform offers the interface too.
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection || nativeScanCode > 255)
        return std::nullopt;
    // One round trip: the server answers with the keys down once it has handled every event
    // it made before, so a repeat's press (made with its release) is already counted.
    xcb_query_keymap_reply_t *keymap
        = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!keymap)
        return std::nullopt;
    const bool down = keymap->keys[nativeScanCode / 8] & (1U << (nativeScanCode % 8));
    std::free(keymap);
    return down;
#else
    Q_UNUSED(nativeScanCode);
    return std::nullopt;
#endif
}
