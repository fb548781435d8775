// GLib's headers name struct members `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/workspace/linux/GioWorkspace.h"

#include <memory>

namespace platform::workspace {

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

std::unique_ptr<GDesktopAppInfo, Unref> lookUp(const QString& desktopID)
{
    if (!Workspace::acceptsID(desktopID))
        return nullptr;
    return std::unique_ptr<GDesktopAppInfo, Unref>(g_desktop_app_info_new(desktopID.toUtf8().constData()));
}

} // namespace

std::optional<QString> GioWorkspace::applicationURL(const QString& desktopID) const
{
    const auto info = lookUp(desktopID);
    if (!info)
        return std::nullopt;
    const char* file = g_desktop_app_info_get_filename(info.get());
    if (!file)
        return std::nullopt;
    return QString::fromUtf8(file);
}

std::optional<QString> GioWorkspace::applicationName(const QString& desktopID) const
{
    const auto info = lookUp(desktopID);
    if (!info)
        return std::nullopt;
    const char* name = g_app_info_get_name(G_APP_INFO(info.get()));
    if (!name || !*name)
        return std::nullopt;
    return QString::fromUtf8(name);
}

std::optional<QString> GioWorkspace::openApplication(const QString& desktopID, bool activates)
{
    const auto info = lookUp(desktopID);
    if (!info)
        return QStringLiteral("No application is installed as ") + desktopID;
    // A plain launch context makes no startup-notification id, so the desktop gets no request to
    // raise the new window. Without activation an id this process inherited is not passed on either.
    std::unique_ptr<GAppLaunchContext, Unref> context(g_app_launch_context_new());
    if (!activates)
        g_app_launch_context_unsetenv(context.get(), "DESKTOP_STARTUP_ID");
    GError* error = nullptr;
    if (g_app_info_launch(G_APP_INFO(info.get()), nullptr, context.get(), &error))
        return std::nullopt;
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("The application did not start");
    g_clear_error(&error);
    return text;
}

} // namespace platform::workspace
