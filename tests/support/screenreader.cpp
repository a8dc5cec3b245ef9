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
    QString failure;
    for (const char *property : {"IsEnabled", "ScreenReaderEnabled"}) {
        GError *error = nullptr;
        GVariant *reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus",
            "org.freedesktop.DBus.Properties", "Set",
            g_variant_new("(ssv)", "org.a11y.Status", property, g_variant_new_boolean(TRUE)),
            nullptr, G_DBUS_CALL_FLAGS_NONE, timeoutMs, nullptr, &error);
        if (!reply) {
            failure = QString::fromUtf8(error->message);
            g_clear_error(&error);
            break;
        }
        g_variant_unref(reply);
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
