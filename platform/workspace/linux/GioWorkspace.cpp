// GLib's headers name struct members `signals`, which Qt defines as a keyword.

#include "platform/workspace/WorkspaceLog.h"
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/workspace/linux/GioWorkspace.h"

#include <memory>
#include <set>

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

// The program's absolute path where it is installed.
std::optional<QString> installed(const char* program)
{
    if (!program || !*program)
        return std::nullopt;
    gchar* found = g_find_program_in_path(program);
    if (!found)
        return std::nullopt;
    QString path = QString::fromUtf8(found);
    g_free(found);
    return path;
}

std::optional<Application> describe(GAppInfo* info)
{
    if (!G_IS_DESKTOP_APP_INFO(info))
        return std::nullopt;
    const char* id = g_app_info_get_id(info);
    const char* name = g_app_info_get_name(info);
    const char* file = g_desktop_app_info_get_filename(G_DESKTOP_APP_INFO(info));
    if (!id || !name || !file)
        return std::nullopt;
    Application app{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(file), {}};
    gchar* tryExec = g_desktop_app_info_get_string(G_DESKTOP_APP_INFO(info), "TryExec");
    for (const auto& program : {installed(tryExec), installed(g_app_info_get_executable(info))}) {
        if (program && !app.programs.contains(*program))
            app.programs << *program;
    }
    g_free(tryExec);
    return app;
}

} // namespace

bool handlesScheme(const QString& scheme)
{
    GAppInfo* handler = g_app_info_get_default_for_uri_scheme(scheme.toUtf8().constData());
    if (!handler)
        return false;
    g_object_unref(handler);
    return true;
}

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

std::vector<Application> GioWorkspace::applications() const
{
    std::vector<Application> out;
    std::set<QString> seen;
    const auto add = [&](GAppInfo* info) {
        if (auto app = describe(info); app && seen.insert(app->id).second)
            out.push_back(std::move(*app));
    };
    GList* all = g_app_info_get_all();
    for (GList* item = all; item; item = item->next) {
        auto* info = static_cast<GAppInfo*>(item->data);
        if (g_app_info_should_show(info))
            add(info);
    }
    g_list_free_full(all, g_object_unref);
    // The file manager stays findable even when its entry hides itself from the menus.
    if (GAppInfo* files = g_app_info_get_default_for_type("inode/directory", FALSE)) {
        add(files);
        g_object_unref(files);
    }
    return out;
}

std::optional<QString> GioWorkspace::openApplication(const QString& desktopID, bool activates)
{
    const auto info = lookUp(desktopID);
    if (!info) {
        qCWarning(lcWorkspace) << "No application is installed as" << desktopID;
        return QStringLiteral("No application is installed as ") + desktopID;
    }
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
    qCWarning(lcWorkspace) << desktopID << "did not start:" << text;
    return text;
}

} // namespace platform::workspace
