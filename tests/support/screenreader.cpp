// SPDX-FileCopyrightText: 2015-2026 VARNEX
// SPDX-License-Identifier: MIT
#include "screenreader.h"

#undef signals // glib uses the word
#include <atspi/atspi.h>
#include <gio/gio.h>

QString SwitchScreenReaderOn(int timeoutMs)
{
    // The accessibility bus first: its launcher starts it on this first call.
    if (atspi_init() != 0)
        return QStringLiteral("atspi_init failed");
    GDBusConnection *session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!session)
        return QStringLiteral("no session bus");
    const auto call = [&](const char *method, GVariant *args, QString *failure) {
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus",
            "org.freedesktop.DBus.Properties", method, args, nullptr, G_DBUS_CALL_FLAGS_NONE,
            timeoutMs, nullptr, &error);
        if (!reply) {
            *failure = QString::fromUtf8(error->message);
            g_clear_error(&error);
        }
        return reply;
    };
    // Every switch the bus declares, as a screen reader sets them: IsEnabled everywhere, and
    // ScreenReaderEnabled where it is still declared (at-spi2-core before 2.62), which Qt 6.4
    // and 6.8 read; Qt 6.11 reads IsEnabled.
    QString failure;
    GVariant *all = call("GetAll", g_variant_new("(s)", "org.a11y.Status"), &failure);
    if (all) {
        GVariant *properties = g_variant_get_child_value(all, 0);
        for (const char *property : {"IsEnabled", "ScreenReaderEnabled"}) {
            GVariant *value = g_variant_lookup_value(properties, property, nullptr);
            if (!value && qstrcmp(property, "IsEnabled") == 0) {
                failure = QStringLiteral("the bus declares no IsEnabled");
                break;
            }
            if (!value)
                continue;
            g_variant_unref(value);
            GVariant *reply = call("Set",
                g_variant_new("(ssv)", "org.a11y.Status", property, g_variant_new_boolean(TRUE)),
                &failure);
            if (!reply)
                break;
            g_variant_unref(reply);
        }
        g_variant_unref(properties);
        g_variant_unref(all);
    }
    g_object_unref(session);
    return failure;
}

namespace {
constexpr char FocusEvents[] = "object:state-changed:focused";
}

FocusListener::FocusListener()
{
    const auto heard = [](AtspiEvent *event, void *self) {
        ++static_cast<FocusListener *>(self)->m_changes;
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    };
    AtspiEventListener *listener = atspi_event_listener_new(heard, this, nullptr);
    m_listener = listener;
    m_registered = atspi_event_listener_register(listener, FocusEvents, nullptr);
}

FocusListener::~FocusListener()
{
    auto *listener = static_cast<AtspiEventListener *>(m_listener);
    atspi_event_listener_deregister(listener, FocusEvents, nullptr);
    g_object_unref(listener);
}
