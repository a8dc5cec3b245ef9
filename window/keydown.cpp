#include "window/keydown.h"

#include <QGuiApplication>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <cstdlib>
#endif

std::optional<std::bitset<256>> KeysDownAtServer()
{
#if QT_CONFIG(xcb)
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // Not X11 without a connection: the offscreen platform offers the interface too.
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    // One round trip: the server answers with the keys down once it has handled every event
    // it made before, so a repeat's press (made with its release) is already counted.
    xcb_query_keymap_reply_t *keymap
        = xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    if (!keymap)
        return std::nullopt;
    std::bitset<256> down;
    for (std::size_t code = 0; code < down.size(); ++code)
        down[code] = keymap->keys[code / 8] & (1U << (code % 8));
    std::free(keymap);
    return down;
#else
    return std::nullopt;
#endif
}

std::optional<bool> KeyDownAtServer(quint32 nativeScanCode)
{
    if (nativeScanCode > 255)
        return std::nullopt;
    const std::optional<std::bitset<256>> down = KeysDownAtServer();
    if (!down)
        return std::nullopt;
    return (*down)[nativeScanCode];
}
