// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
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

std::optional<std::bitset<256>> ModifierKeysAtServer()
{
#if QT_CONFIG(xcb)
    const auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    xcb_get_modifier_mapping_reply_t *mapping
        = xcb_get_modifier_mapping_reply(connection, xcb_get_modifier_mapping(connection), nullptr);
    if (!mapping)
        return std::nullopt;
    std::bitset<256> modifiers;
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
    const int count = xcb_get_modifier_mapping_keycodes_length(mapping);
    for (int i = 0; i < count; ++i)
        modifiers[codes[i]] = codes[i] != 0; // 0 fills the unused places
    std::free(mapping);
    return modifiers;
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
