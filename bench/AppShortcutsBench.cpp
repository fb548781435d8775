// The installed-application list over 400 desktop entries beside GIO's own listing of the same
// folders, and one keystroke of the application sheet's filter over 400 rows.
#include "app/settings/AppNameFilter.h"
#include "app/settings/DeskShortcuts.h"
#include "app/settings/ShortcutPicker.h"
#include "bench/OffscreenApplication.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "platform/workspace/linux/GioWorkspace.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

// GLib's headers name struct members `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace {

constexpr int entries = 400;

// The data folders of the whole run, set before GIO first reads them.
const QTemporaryDir& folders()
{
    static QTemporaryDir* root = [] {
        auto* dir = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tallowmere-apps-bench-XXXXXX"));
        const QString user = dir->path() + QStringLiteral("/home/applications/");
        const QString system = dir->path() + QStringLiteral("/system/applications/");
        QDir().mkpath(user);
        QDir().mkpath(system);
        for (int i = 0; i < entries; ++i) {
            // Most in the system folder, some of them overridden by the user's copies.
            const QString folder = i % 4 == 0 ? user : system;
            QFile file(folder + QStringLiteral("org.example.App%1.desktop").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=Application %1\nName[de]=Anwendung "
                                      "%1\nComment=An application\nExec=/bin/true %U\nIcon=app-%1\n"
                                      "Categories=Utility;\n")
                           .arg(i)
                           .toUtf8());
        }
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir->path() + QStringLiteral("/home")));
        qputenv("XDG_DATA_DIRS", QFile::encodeName(dir->path() + QStringLiteral("/system")));
        return dir;
    }();
    return *root;
}

void GioAllAppInfos(benchmark::State& state)
{
    folders();
    for (auto _ : state) {
        GList* all = g_app_info_get_all();
        int shown = 0;
        for (GList* item = all; item; item = item->next)
            shown += g_app_info_should_show(static_cast<GAppInfo*>(item->data));
        benchmark::DoNotOptimize(shown);
        g_list_free_full(all, g_object_unref);
    }
}
BENCHMARK(GioAllAppInfos)->Unit(benchmark::kMillisecond);

void InstalledApps(benchmark::State& state)
{
    folders();
    const platform::workspace::GioWorkspace workspace;
    std::size_t found = 0;
    for (auto _ : state) {
        const auto apps = vesk::DeskShortcuts::installedApps(workspace);
        found = apps.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["apps"] = double(found);
}
BENCHMARK(InstalledApps)->Unit(benchmark::kMillisecond);

std::vector<vesk::AppShortcut> fourHundred()
{
    std::vector<vesk::AppShortcut> apps;
    for (int i = 0; i < entries; ++i)
        apps.push_back({QStringLiteral("org.example.App%1.desktop").arg(i), QStringLiteral("Ápplication %1").arg(i)});
    return apps;
}

// The filter alone: the query folded, then each row's folded name searched.
void FilterOneKeystroke(benchmark::State& state)
{
    const auto apps = fourHundred();
    const vesk::AppNameFilter filter;
    std::vector<QString> folded;
    for (const auto& app : apps)
        folded.push_back(filter.fold(app.name));
    int i = 0;
    for (auto _ : state) {
        const QString query = (++i % 2) ? QStringLiteral("ÁPPLICATION 1") : QStringLiteral("ápplication 12");
        benchmark::DoNotOptimize(vesk::ShortcutPicker::filter(apps, folded, filter.fold(query)));
    }
}
BENCHMARK(FilterOneKeystroke)->Unit(benchmark::kMicrosecond);

// What the sheet does for one keystroke: filter, then show and place the rows in view.
void SheetOneKeystroke(benchmark::State& state)
{
    vesk::bench::offscreenApplication("AppShortcutsBench");
    platform::workspace::SimulatedWorkspace workspace;
    for (const auto& app : fourHundred())
        workspace.install(app.id, app.name);
    platform::executor::QueuedExecutor executor;
    vesk::ShortcutPicker picker({}, workspace, executor);
    picker.show();
    executor.drain();
    auto* search = picker.findChild<QLineEdit*>(QStringLiteral("shortcut-search"));
    int i = 0;
    for (auto _ : state)
        search->setText((++i % 2) ? QStringLiteral("application 1") : QStringLiteral("application"));
}
BENCHMARK(SheetOneKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
