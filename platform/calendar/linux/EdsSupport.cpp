/*
 * Finds out over D-Bus whether the calendar store's source registry is there, and turns C strings
 * into optional text. The check first asks the bus whether the registry's name has an owner and
 * only then has the bus start the service.
 */
#include "platform/calendar/linux/EdsSupport.h"

#include "platform/calendar/CalendarLog.h"

namespace platform::calendar::eds {

namespace {

// The source registry's name on the session bus in this generation of the store's protocol.
constexpr const char* registryName = "org.gnome.evolution.dataserver.Sources5";

// Returns a reply the caller must unref, or null with `error` set. The call consumes the floating
// `arguments`.
GVariant* busCall(GDBusConnection* bus, const char* method, GVariant* arguments, const char* replyType,
    GCancellable* cancellable, ErrorText& error)
{
    return g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        method, arguments, G_VARIANT_TYPE(replyType), G_DBUS_CALL_FLAGS_NONE, -1, cancellable, &error.error);
}

} // namespace

std::optional<QString> text(const char* value)
{
    if (!value || !*value)
        return std::nullopt;
    return QString::fromUtf8(value);
}

bool registryAnswers(GDBusConnection* bus, GCancellable* cancellable)
{
    ErrorText error;
    if (GVariant* owned = busCall(bus, "NameHasOwner", g_variant_new("(s)", registryName), "(b)", cancellable, error)) {
        gboolean has = FALSE;
        g_variant_get(owned, "(b)", &has);
        g_variant_unref(owned);
        if (has)
            return true;
    }
    // GLib wants an empty error for each new call, and the first one may have failed.
    g_clear_error(&error.error);
    GVariant* started =
        busCall(bus, "StartServiceByName", g_variant_new("(su)", registryName, 0u), "(u)", cancellable, error);
    if (!started) {
        qCInfo(lcCalendar) << "The calendar store's source registry does not answer:" << error.text();
        return false;
    }
    // The reply's code is not read: newly started and already running both count as answering.
    g_variant_unref(started);
    return true;
}

} // namespace platform::calendar::eds
