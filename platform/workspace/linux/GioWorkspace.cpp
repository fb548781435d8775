// GLib's headers name struct members `signals`, which Qt defines as a keyword.

#include "platform/workspace/WorkspaceLog.h"
#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/workspace/linux/GioWorkspace.h"

#include "platform/workspace/linux/ApplicationChanges.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <set>

namespace platform::workspace {

namespace {

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};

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
    Application app{QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(file), {}, {}};
    if (const char* wmClass = g_desktop_app_info_get_startup_wm_class(G_DESKTOP_APP_INFO(info)))
        app.startupWMClass = QString::fromUtf8(wmClass);
    gchar* tryExec = g_desktop_app_info_get_string(G_DESKTOP_APP_INFO(info), "TryExec");
    for (const auto& program : {installed(tryExec), installed(g_app_info_get_executable(info))}) {
        if (program && !app.programs.contains(*program))
            app.programs << *program;
    }
    g_free(tryExec);
    return app;
}

} // namespace

void GioWorkspace::Unref::operator()(void* object) const
{
    g_object_unref(object);
}

struct GioWorkspace::Entry {
    std::unique_ptr<GDesktopAppInfo, Unref> info;
};

GioWorkspace::GioWorkspace(bool pidfds) : m_pidfds(pidfds), m_entriesAt(applicationChanges()) {}

GioWorkspace::~GioWorkspace() = default;

std::unique_ptr<GDesktopAppInfo, GioWorkspace::Unref> GioWorkspace::entry(const QString& desktopID) const
{
    if (!Workspace::acceptsID(desktopID))
        return nullptr;
    std::lock_guard lock(m_entriesMutex);
    // GIO parses the file and looks for its program on every lookup; a music reading alone asks
    // for the player's entry several times.
    if (const quint64 now = applicationChanges(); now != m_entriesAt) {
        m_entries.clear();
        m_entriesAt = now;
    }
    auto& kept = m_entries[desktopID];
    if (!kept)
        kept = std::make_unique<Entry>(
            Entry{std::unique_ptr<GDesktopAppInfo, Unref>(g_desktop_app_info_new(desktopID.toUtf8().constData()))});
    if (!kept->info)
        return nullptr;
    return std::unique_ptr<GDesktopAppInfo, Unref>(G_DESKTOP_APP_INFO(g_object_ref(kept->info.get())));
}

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
    const auto found = entry(desktopID);
    if (!found)
        return std::nullopt;
    const char* file = g_desktop_app_info_get_filename(found.get());
    if (!file)
        return std::nullopt;
    return QString::fromUtf8(file);
}

std::optional<QString> GioWorkspace::applicationName(const QString& desktopID) const
{
    const auto found = entry(desktopID);
    if (!found)
        return std::nullopt;
    const char* name = g_app_info_get_name(G_APP_INFO(found.get()));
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

namespace {

// A theme icon's names, best first, or an image file's path.
QStringList iconNames(GIcon* icon)
{
    QStringList found;
    if (icon && G_IS_THEMED_ICON(icon)) {
        const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
        for (; names && *names; ++names) {
            if (**names)
                found.push_back(QString::fromUtf8(*names));
        }
    } else if (icon && G_IS_FILE_ICON(icon)) {
        if (gchar* path = g_file_get_path(g_file_icon_get_file(G_FILE_ICON(icon)))) {
            found.push_back(QString::fromLocal8Bit(path));
            g_free(path);
        }
    }
    return found;
}

} // namespace

std::optional<QString> GioWorkspace::applicationIcon(const QString& desktopID) const
{
    const auto found = entry(desktopID);
    if (!found)
        return std::nullopt;
    const QStringList names = iconNames(g_app_info_get_icon(G_APP_INFO(found.get())));
    if (names.isEmpty())
        return std::nullopt;
    return names.front();
}

QStringList GioWorkspace::fileIcon(const QString& path) const
{
    const QByteArray file = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (path.endsWith(QLatin1String(".desktop"))) {
        std::unique_ptr<GDesktopAppInfo, Unref> info(g_desktop_app_info_new_from_filename(file.constData()));
        if (info)
            return iconNames(g_app_info_get_icon(G_APP_INFO(info.get())));
    }
    std::unique_ptr<GFile, Unref> handle(g_file_new_for_path(file.constData()));
    // The type is guessed from the name and the first bytes; links are not followed.
    std::unique_ptr<GFileInfo, Unref> info(g_file_query_info(
        handle.get(), G_FILE_ATTRIBUTE_STANDARD_ICON, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr, nullptr));
    if (!info)
        return {};
    return iconNames(g_file_info_get_icon(info.get()));
}

std::optional<Application> GioWorkspace::applicationAt(const QString& path) const
{
    const QFileInfo file(path);
    std::unique_ptr<GDesktopAppInfo, Unref> info(
        g_desktop_app_info_new_from_filename(QFile::encodeName(file.absoluteFilePath()).constData()));
    if (!info)
        return std::nullopt;
    const char* name = g_app_info_get_name(G_APP_INFO(info.get()));
    Application app{QString(), name ? QString::fromUtf8(name) : QString(), file.absoluteFilePath(), {}, {}};
    // The standard's id: the path below the first applications folder, in order of precedence,
    // that holds the file, its slashes made dashes. Links are resolved up to the file's folder, so
    // a linked data folder counts, but a link to a desktop file elsewhere names its own place.
    const QString folder = QDir(file.absolutePath()).canonicalPath();
    if (folder.isEmpty())
        return app;
    const QString placed = folder + u'/' + file.fileName();
    QStringList dataFolders{QFile::decodeName(g_get_user_data_dir())};
    for (const gchar* const* dir = g_get_system_data_dirs(); dir && *dir; ++dir)
        dataFolders << QFile::decodeName(*dir);
    for (const QString& data : dataFolders) {
        const QString applications = QDir(data + QStringLiteral("/applications")).canonicalPath();
        if (!applications.isEmpty() && placed.startsWith(applications + u'/')) {
            app.id = placed.mid(applications.size() + 1).replace(u'/', u'-');
            break;
        }
    }
    return app;
}

std::optional<QString> GioWorkspace::openApplication(const QString& desktopID, bool activates)
{
    const auto found = entry(desktopID);
    if (!found) {
        qCWarning(lcWorkspace) << "No application is installed as" << desktopID;
        return QStringLiteral("No application is installed as ") + desktopID;
    }
    // A plain launch context makes no startup-notification id, so the desktop gets no request to
    // raise the new window. Without activation an id this process inherited is not passed on either.
    std::unique_ptr<GAppLaunchContext, Unref> context(g_app_launch_context_new());
    if (!activates)
        g_app_launch_context_unsetenv(context.get(), "DESKTOP_STARTUP_ID");
    GError* error = nullptr;
    if (g_app_info_launch(G_APP_INFO(found.get()), nullptr, context.get(), &error))
        return std::nullopt;
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("The application did not start");
    g_clear_error(&error);
    qCWarning(lcWorkspace) << desktopID << "did not start:" << text;
    return text;
}

std::optional<QString> GioWorkspace::openURL(const QUrl& url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("The address is not valid");
    // GIO finds the handler itself and says why when there is none, where a spawned opener would
    // report success before it has even looked.
    std::unique_ptr<GAppLaunchContext, Unref> context(g_app_launch_context_new());
    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(url.toEncoded().constData(), context.get(), &error))
        return std::nullopt;
    QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("Nothing opened the address");
    g_clear_error(&error);
    qCWarning(lcWorkspace) << "Did not open a" << url.scheme() << "address:" << text;
    return text;
}

} // namespace platform::workspace
