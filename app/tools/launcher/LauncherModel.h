#pragma once

#include "app/tools/load/AppLoadMonitor.h"
#include "app/tools/clipboard/ClipboardEntry.h"
#include "app/tools/launcher/LauncherMatch.h"
#include "app/tools/launcher/LauncherPage.h"
#include "app/tools/launcher/LauncherResult.h"
#include "platform/clock/Clock.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace platform::executor {
class Executor;
}
namespace platform::search {
class HomeNames;
}
namespace platform::windows {
class ClientWindows;
}
namespace platform::workspace {
class Workspace;
struct Application;
} // namespace platform::workspace

namespace vesk {

class ClipboardHistory;
class LauncherActions;
class QuickPanelController;
class ShortcutsTool;

// The state behind the launcher's panel: the page shown, the typed query, the highlighted row and
// the rows of the search page (a sum's answer, applications, actions, Shortcuts and, a moment after
// typing pauses, files), and the operations that move the highlight and perform a row. Main thread
// only; the lists are gathered off it on every show.
class LauncherModel final : public QObject {
    Q_OBJECT

public:
    // Files are looked for this long after the last keystroke.
    static constexpr double fileSearchDelay = 0.18;
    static constexpr std::size_t maxApps = 6;
    static constexpr std::size_t maxShortcuts = 4;
    static constexpr std::size_t filesRead = 200;
    static constexpr std::size_t maxFiles = 8;
    // The home's names older than this are gathered again on the next change of the query, so a
    // file made while the launcher is open is found.
    static constexpr double namesLifetime = 4;

    struct Platform {
        platform::clock::Clock& clock;
        platform::executor::Executor& executor;
        platform::workspace::Workspace& workspace;
        LauncherActions& actions;
        const ShortcutsTool& shortcuts;
        platform::windows::ClientWindows& windows; // the busy applications' windows
        QString home;                              // whose names the file search finds
        QString dataHome;                          // where "recently-used.xbel" lies
        ClipboardHistory* history = nullptr;       // what the clipboard page lists; none lists nothing
    };

    // One application of the catalogue.
    struct App {
        QString name;
        QString path; // its desktop file
        QString id;
        LauncherMatch::Name match;
    };

    explicit LauncherModel(Platform platform, QObject* parent = nullptr);
    ~LauncherModel() override;

    LauncherPage page() const { return m_page; }
    // A new page empties the query and the highlight and cancels a waiting file search.
    void setPage(LauncherPage page);
    const QString& query() const { return m_query; }
    // A new text highlights the first row and searches.
    void setQuery(const QString& query);
    int selection() const { return m_selection; }
    void setSelection(int selection);
    const std::vector<LauncherResult>& results() const { return m_results; }
    // Raised by one on every show, so the views can focus the search field.
    int opened() const { return m_opened; }
    void setOpened(int opened);

    // Hides the launcher; the controller sets it on every show.
    void setClose(std::function<void()> close) { m_close = std::move(close); }
    // The notch panel that the Pocket and keep-awake actions use; kept weakly.
    void setPanel(QuickPanelController* panel);

    // The busy page's source; the views start and stop it with the page.
    AppLoadMonitor& load() { return m_load; }
    const QStringList& shortcuts() const { return m_shortcuts; }
    const std::vector<App>& apps() const { return *m_apps; }

    // The clipboard history's entries whose titles contain the query (untrimmed), case and
    // diacritics folded; all of them for an empty query.
    std::vector<ClipboardEntry> clipboard() const;

    // The number of rows of the current page.
    int rows() const;
    // Moves the highlight by `delta`, within the rows.
    void move(int delta);
    // Performs the highlighted row of the current page; `reveal` shows a file or application in
    // its folder rather than opening it.
    void run(bool reveal = false);
    // Gathers the applications, the Shortcuts and the home's names again off the main thread, and
    // searches again as each arrives.
    void loadApps();

    // The rows of a trimmed query that need no waiting: everything but files.
    std::vector<LauncherResult> immediate(const QString& text) const;

    // The catalogue for `apps` made from the workspace's list; safe on any thread. Names that
    // `previous` holds keep what was prepared for them, so an unchanged list is not prepared again.
    static std::vector<App> catalogue(
        const platform::workspace::Workspace& workspace, const std::vector<App>& previous = {});
    // Stores a catalogue and searches again (what `loadApps` does when the list arrives).
    void setApps(std::vector<App> apps);

signals:
    void pageChanged();
    void queryChanged();
    void selectionChanged();
    void resultsChanged();
    void openedChanged();
    // The history's entries changed; `clipboard` follows them and the query.
    void clipboardChanged();

private:
    // Like `catalogue`, but an unchanged list gives back `previous` itself.
    static std::shared_ptr<const std::vector<App>> listing(
        const platform::workspace::Workspace& workspace, std::shared_ptr<const std::vector<App>> previous);
    static std::vector<App> prepared(
        const std::vector<platform::workspace::Application>& listed, const std::vector<App>& previous);
    void setListing(std::shared_ptr<const std::vector<App>> apps);
    void search();
    void gatherNames();
    void searchFiles(const QString& text);
    void showFiles(const std::vector<QString>& paths);
    void cancelFileSearch();
    void setResults(std::vector<LauncherResult> results);

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::workspace::Workspace& m_workspace;
    LauncherActions& m_actions;
    const ShortcutsTool& m_shortcutsTool;
    ClipboardHistory* m_history;
    QString m_home;
    QString m_dataHome;

    LauncherPage m_page = LauncherPage::search;
    QString m_query;
    int m_selection = 0;
    std::vector<LauncherResult> m_results;
    int m_opened = 0;
    std::function<void()> m_close = [] {};
    QPointer<QuickPanelController> m_panel;
    QStringList m_shortcuts;
    // Shared with the next listing, which reuses what was prepared for each name.
    std::shared_ptr<const std::vector<App>> m_apps = std::make_shared<const std::vector<App>>();
    // The names' places among each other, made only for names that tie on score; by index of `m_apps`.
    QCollator m_order;
    mutable std::vector<std::optional<QCollatorSortKey>> m_orders;
    AppLoadMonitor m_load;

    std::shared_ptr<const platform::search::HomeNames> m_names;
    std::stop_source m_gathering;
    bool m_gatheringNames = false;
    double m_namesFrom = 0; // continuous time of the gathering that made `m_names`
    platform::clock::Handle m_fileTask;
    std::stop_source m_fileSearch;
    std::optional<QString> m_filesWaiting; // a search waiting for the names
};

} // namespace vesk
