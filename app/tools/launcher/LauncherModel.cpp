/*
 * Answers a query in two steps: `search` shows the rows of `immediate` at once, then starts a
 * delayed file search whose paths `showFiles` appends to freshly made rows. `loadApps` starts
 * background jobs for the applications, the shortcuts and the home's names, and their arrival
 * leads to another search where one is needed. Background work gets shared or copied data, and its
 * callbacks check a weak pointer to the model before touching it. `cancelFileSearch` ends the file
 * step in whichever stage it is, and `run` performs the highlighted row.
 */
#include "app/tools/launcher/LauncherModel.h"

#include "app/notch/QuickPanelController.h"
#include "app/tools/clipboard/ClipboardHistory.h"
#include "app/tools/launcher/LauncherActions.h"
#include "app/tools/launcher/LauncherMath.h"
#include "app/tools/notices/ShortcutsTool.h"
#include "platform/executor/Executor.h"
#include "platform/search/HomeNames.h"
#include "platform/workspace/Reveal.h"
#include "platform/workspace/Workspace.h"
#include "shared/Observed.h"
#include "shared/NameOrder.h"
#include "shared/Text.h"

#include <QClipboard>
#include <QCollator>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QHash>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace vesk {

namespace {

// Removes spaces and tabs only; other white space such as a line break stays. A text of nothing
// but blanks ends with `start == end` and comes back empty.
QString trimmed(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start);
}

// User-perceived characters.
qsizetype characters(const QString& text)
{
    // The finder starts at 0 and returns -1 past the end, so an empty text counts 0. A letter
    // followed by a combining accent counts as one, which keeps it below the two characters a file
    // search needs.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace

LauncherModel::LauncherModel(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_executor(platform.executor),
      m_workspace(platform.workspace),
      m_actions(platform.actions),
      m_shortcutsTool(platform.shortcuts),
      m_history(platform.history),
      m_home(std::move(platform.home)),
      m_dataHome(std::move(platform.dataHome)),
      m_order(nameOrder()),
      m_load({platform.clock, platform.executor, platform.workspace, platform.windows})
{
    // The history is optional. Its changes are only passed on, because `clipboard` computes its
    // list on demand and nothing is stored here to refresh.
    if (m_history)
        connect(m_history, &ClipboardHistory::entriesChanged, this, &LauncherModel::clipboardChanged);
}

LauncherModel::~LauncherModel()
{
    // Stops the timer, a running file search and the gathering of names. The listings started by
    // `loadApps` are not stopped; their callbacks find the weak pointer empty.
    cancelFileSearch();
    m_gathering.request_stop();
}

void LauncherModel::setPage(LauncherPage page)
{
    if (!assignObserved(this, m_page, page, &LauncherModel::pageChanged))
        return;
    // Rows of a search still waiting would land on a page that no longer shows them.
    cancelFileSearch();
    // `setQuery` returns early when the query was already empty, so it cannot be relied on to
    // reset the highlight or to search; both are done explicitly below.
    setQuery(QString());
    setSelection(0);
    // Back on the search page, its rows follow the emptied query rather than an old one.
    search();
}

void LauncherModel::setPanel(QuickPanelController* panel)
{
    m_panel = panel;
}

void LauncherModel::setQuery(const QString& query)
{
    if (!assignObserved(this, m_query, query, &LauncherModel::queryChanged))
        return;
    // The old index would point at an unrelated row of the new results.
    setSelection(0);
    search();
}

// Stores the value without a range check: `move` clamps before calling it, and `run` tests the
// index before using it.
void LauncherModel::setSelection(int selection)
{
    assignObserved(this, m_selection, selection, &LauncherModel::selectionChanged);
}

void LauncherModel::setOpened(int opened)
{
    assignObserved(this, m_opened, opened, &LauncherModel::openedChanged);
}

void LauncherModel::setResults(std::vector<LauncherResult> results)
{
    assignObserved(this, m_results, std::move(results), &LauncherModel::resultsChanged);
}

int LauncherModel::rows() const
{
    switch (m_page) {
    case LauncherPage::search:
        return int(m_results.size());
    case LauncherPage::clipboard:
        return int(clipboard().size());
    case LauncherPage::apps:
        return int(m_load.apps().size());
    }
    return 0;
}

void LauncherModel::move(int delta)
{
    // An empty page gives `last` = 0, which keeps the clamp's range valid and the highlight at 0.
    // With 3 rows and the highlight on 2, a `delta` of 1 stays on 2.
    const int last = std::max(rows() - 1, 0);
    setSelection(std::clamp(m_selection + delta, 0, last));
}

std::vector<ClipboardEntry> LauncherModel::clipboard() const
{
    if (!m_history)
        return {};
    if (m_query.isEmpty())
        return m_history->entries();
    // The query is folded once, but the titles are folded on every call, including those made
    // through `rows`. The history's order is kept.
    const QString query = Text::fold(m_query);
    std::vector<ClipboardEntry> entries;
    for (const auto& entry : m_history->entries()) {
        if (Text::fold(entry.title()).contains(query))
            entries.push_back(entry);
    }
    return entries;
}

void LauncherModel::run(bool reveal)
{
    if (m_page == LauncherPage::clipboard) {
        // The filter is applied again here, so the index refers to the entries as they are now and
        // is checked against that list.
        const auto entries = clipboard();
        if (!m_history || m_selection < 0 || m_selection >= int(entries.size()))
            return;
        m_history->copy(entries[std::size_t(m_selection)]);
        if (m_close)
            m_close();
        return;
    }
    // The busy applications' page has no row to perform, so it leaves here without closing the
    // launcher.
    if (m_page != LauncherPage::search || m_selection < 0 || m_selection >= int(m_results.size()))
        return;
    // Copied rather than referenced: `m_close` is a callback of the owner, and if it leads to a
    // new query or page, `m_results` is replaced while the row is still needed.
    const LauncherResult::Kind kind = m_results[std::size_t(m_selection)].kind;
    if (m_close)
        m_close();
    std::visit(
        [&](const auto& what) {
            using What = std::decay_t<decltype(what)>;
            if constexpr (std::is_same_v<What, LauncherResult::Answer>) {
                QGuiApplication::clipboard()->setText(what.text);
            } else if constexpr (std::is_same_v<What, LauncherResult::Action>) {
                m_actions.run(what.action, m_panel);
            } else if constexpr (std::is_same_v<What, LauncherResult::Shortcut>) {
                m_shortcutsTool.run(what.name);
            } else if constexpr (std::is_same_v<What, LauncherResult::File>) {
                if (reveal)
                    platform::workspace::reveal(what.url);
                else
                    QDesktopServices::openUrl(what.url);
            } else if constexpr (std::is_same_v<What, LauncherResult::App>) {
                if (reveal) {
                    platform::workspace::reveal(what.url);
                    return;
                }
                // The row carries only the file's URL, so the id is looked up by path in the
                // current catalogue. If a newer catalogue no longer has that path, nothing is
                // opened.
                const auto app = std::find_if(m_apps->begin(), m_apps->end(),
                    [path = what.url.toLocalFile()](const App& a) { return a.path == path; });
                if (app != m_apps->end())
                    m_workspace.openApplication(app->id, true);
            }
        },
        kind);
}

std::vector<LauncherModel::App> LauncherModel::catalogue(
    const platform::workspace::Workspace& workspace, const std::vector<App>& previous)
{
    return prepared(workspace.applications(), previous);
}

// Returning the same pointer lets `setListing` recognise an unchanged list without comparing
// names. Name, id and path must all agree, position by position, so a mere change of order makes a
// new list. `previous` must not be null; `m_apps` starts as an empty list for that reason.
std::shared_ptr<const std::vector<LauncherModel::App>> LauncherModel::listing(
    const platform::workspace::Workspace& workspace, std::shared_ptr<const std::vector<App>> previous)
{
    const std::vector<platform::workspace::Application> listed = workspace.applications();
    const bool unchanged = listed.size() == previous->size()
        && std::equal(listed.begin(), listed.end(), previous->begin(), [](const auto& listed, const App& app) {
               return listed.name == app.name && listed.id == app.id && listed.path == app.path;
           });
    if (unchanged)
        return previous;
    return std::make_shared<const std::vector<App>>(prepared(listed, *previous));
}

// Reuses what `previous` prepared for a name, first by position and then by lookup. With A, B, C
// before and A, C now, A is found in its place, while C meets B at index 1 and is found through
// the hash.
std::vector<LauncherModel::App> LauncherModel::prepared(
    const std::vector<platform::workspace::Application>& listed, const std::vector<App>& previous)
{
    std::vector<App> apps;
    apps.reserve(listed.size());
    // An unchanged list has each name where it was; the names are looked up only once it differs.
    QHash<QString, const App*> byName;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto& app = listed[i];
        const App* known = i < previous.size() && previous[i].name == app.name ? &previous[i] : nullptr;
        if (!known && !previous.empty()) {
            // An empty hash means it has not been built yet, which works because `previous` is
            // known to hold something here. Its pointers refer into `previous`, which is not
            // changed meanwhile. Of entries sharing a name the last one wins; that is harmless, as
            // the id and path are compared below and `match` depends on the name alone.
            if (byName.isEmpty()) {
                byName.reserve(qsizetype(previous.size()));
                for (const App& old : previous)
                    byName.insert(old.name, &old);
            }
            known = byName.value(app.name);
        }
        if (known && known->id == app.id && known->path == app.path)
            apps.push_back(*known);
        else if (known)
            apps.push_back({app.name, app.path, app.id, known->match});
        else
            apps.push_back({app.name, app.path, app.id, LauncherMatch::prepareName(app.name)});
    }
    return apps;
}

void LauncherModel::setApps(std::vector<App> apps)
{
    setListing(std::make_shared<const std::vector<App>>(std::move(apps)));
}

void LauncherModel::setListing(std::shared_ptr<const std::vector<App>> apps)
{
    // An unchanged list keeps the places already made.
    const bool same = apps == m_apps
        || (apps->size() == m_apps->size()
            && std::equal(apps->begin(), apps->end(), m_apps->begin(),
                [](const App& a, const App& b) { return a.name == b.name; }));
    // `m_orders` must have one slot for each application, as `immediate` indexes both with the
    // same number. Keys depend on names alone, so a changed id or path keeps them. This has to
    // happen before `apps` is moved from.
    if (!same)
        m_orders.assign(apps->size(), std::nullopt);
    m_apps = std::move(apps);
    search();
}

// Starts three independent jobs that may finish in any order. The first holds the workspace by
// reference, so the workspace must outlive that job even if this model does not.
void LauncherModel::loadApps()
{
    // The listing holds the current catalogue, so a show that replaces it meanwhile frees nothing in use.
    m_executor.run(
        [&workspace = m_workspace, previous = m_apps](std::stop_token) { return listing(workspace, previous); },
        [self = QPointer(this)](std::shared_ptr<const std::vector<App>> apps) {
            if (self)
                self->setListing(std::move(apps));
        });
    // The tool is copied: the listing may outlive whoever owns it.
    m_executor.run([tool = m_shortcutsTool](std::stop_token) { return tool.names(); },
        [self = QPointer(this)](QStringList names) {
            if (!self)
                return;
            self->m_shortcuts = std::move(names);
            self->search();
        });
    // Nothing is kept between shows: the names are gathered again.
    m_names.reset();
    gatherNames();
}

// Replaces a gathering still under way with a new one. `m_names` stays as it is, so during a
// refresh the older names keep answering.
void LauncherModel::gatherNames()
{
    m_gathering.request_stop();
    m_gathering = std::stop_source();
    m_gatheringNames = true;
    // Taken before the work starts, so the age of the names also covers the time spent gathering,
    // during which new files could be missed.
    const double from = m_clock.continuous();
    m_executor.run([home = m_home, dataHome = m_dataHome](
                       std::stop_token stop) { return platform::search::HomeNames::gather(home, dataHome, {}, stop); },
        [self = QPointer(this), from](std::shared_ptr<const platform::search::HomeNames> names) {
            if (!self)
                return;
            // Must be read before `m_names` is replaced: it tells a refresh from the first
            // gathering after a show.
            const bool refreshed = self->m_names != nullptr;
            self->m_names = std::move(names);
            self->m_namesFrom = from;
            self->m_gatheringNames = false;
            const QString text = trimmed(self->m_query);
            // A search that found no names goes first. Otherwise the files are searched again
            // after a refresh, unless the delay timer is still running, since that search will use
            // the new names anyway.
            if (const auto waiting = std::exchange(self->m_filesWaiting, std::nullopt)) {
                self->searchFiles(*waiting);
            } else if (refreshed && self->m_page == LauncherPage::search && !self->m_fileTask.active()
                && characters(text) >= 2) {
                // The rows shown came from the older names.
                self->searchFiles(text);
            }
        },
        m_gathering.get_token());
}

// Builds the rows in a fixed order: answer, applications, actions, shortcuts. It expects trimmed
// text, and an empty one lists every action. Although const, it fills the sort key cache in
// `m_orders`, so it must not run on two threads at once.
std::vector<LauncherResult> LauncherModel::immediate(const QString& text) const
{
    std::vector<LauncherResult> rows;
    // The action's value is the index into the name table, so the table must follow the order of
    // the enum.
    const auto actionRow = [&](LauncherAction action) {
        rows.push_back(
            {QStringLiteral("action-") + QString::fromLatin1(vesk_raw_names(action)[std::size_t(action)].second),
                m_actions.title(action), QStringLiteral("Tallowmere"), LauncherResult::Action{action}});
    };
    if (text.isEmpty()) {
        for (const LauncherAction action : allLauncherActions)
            actionRow(action);
        return rows;
    }
    if (const auto value = LauncherMath::answer(text)) {
        // Read with either mark, answered with the one the user's locale writes.
        QString shown = LauncherMath::format(*value);
        // With a decimal comma, "1/2" is shown as "0,5", and this same text is what gets copied.
        if (const QString mark = QLocale().decimalPoint(); mark != u".")
            shown.replace(u'.', mark);
        rows.push_back({QStringLiteral("answer"), shown, QStringLiteral("Return copies the answer"),
            LauncherResult::Answer{shown}});
    }

    const QString query = LauncherMatch::prepare(text);
    const std::optional<QString> latin = LauncherMatch::latinKeys(text);
    // The second reading of the query is tried only when the first gives no score, so it never
    // changes a score already found.
    const auto scoreOf = [&](const LauncherMatch::Name& name) {
        auto score = LauncherMatch::score(query, name);
        if (!score && latin)
            score = LauncherMatch::score(*latin, name);
        return score;
    };

    // Higher scores first, then the names in the desktop's order; equal ones keep the catalogue's.
    struct Match {
        int score;
        std::size_t index;
    };
    const std::vector<App>& apps = *m_apps;
    // Sort keys cost more than ranking, so only names that tie get one, once.
    const auto orderOf = [&](std::size_t index) -> const QCollatorSortKey& {
        // The returned reference stays valid during the sort because the vector is not resized
        // there; only the empty slot is filled.
        auto& order = m_orders[index];
        if (!order)
            order = m_order.sortKey(apps[index].name);
        return *order;
    };
    std::vector<Match> matches;
    for (std::size_t i = 0; i < apps.size(); ++i) {
        if (const auto score = scoreOf(apps[i].match))
            matches.push_back({*score, i});
    }
    // The index as last resort makes the order total, so equal names come out the same each time
    // even though `partial_sort` is not stable.
    const auto before = [&](const Match& a, const Match& b) {
        if (a.score != b.score)
            return a.score > b.score;
        const int order = orderOf(a.index).compare(orderOf(b.index));
        return order != 0 ? order < 0 : a.index < b.index;
    };
    // Only the rows shown are put in order. With 40 matches the best 6 are sorted to the front and
    // the other 34 are left in no particular order.
    const std::size_t shown = std::min(matches.size(), maxApps);
    std::partial_sort(matches.begin(), matches.begin() + std::ptrdiff_t(shown), matches.end(), before);
    for (std::size_t i = 0; i < shown; ++i) {
        const App& app = apps[matches[i].index];
        rows.push_back({app.path, app.name, QStringLiteral("App"), LauncherResult::App{QUrl::fromLocalFile(app.path)}});
    }

    // The score only decides whether an action appears; the order is that of `allLauncherActions`.
    for (const LauncherAction action : allLauncherActions) {
        if (scoreOf(LauncherMatch::prepareName(m_actions.title(action))))
            actionRow(action);
    }

    // These are the first four that match in the order of `m_shortcuts`, not the four with the
    // highest scores.
    std::size_t shortcuts = 0;
    for (const QString& name : m_shortcuts) {
        if (shortcuts == maxShortcuts)
            break;
        if (scoreOf(LauncherMatch::prepareName(name))) {
            rows.push_back(
                {QStringLiteral("shortcut-") + name, name, QStringLiteral("Shortcut"), LauncherResult::Shortcut{name}});
            ++shortcuts;
        }
    }
    return rows;
}

// Replacing the results drops the file rows of the previous query until a new file search ends.
// The cancel comes before the length check, so shortening the query to one character also ends a
// search already started.
void LauncherModel::search()
{
    if (m_page != LauncherPage::search)
        return;
    const QString text = trimmed(m_query);
    setResults(immediate(text));
    cancelFileSearch();
    if (characters(text) < 2)
        return;
    // Old names still answer at once; the fresh ones search again when they arrive.
    if (m_names && !m_gatheringNames && m_clock.continuous() - m_namesFrom > namesLifetime)
        gatherNames();
    // The text is captured by value, and each further call cancels this timer, so a file search
    // starts only after 0.18 seconds without another one.
    m_fileTask = m_clock.after(fileSearchDelay, [self = QPointer(this), text] {
        if (self)
            self->searchFiles(text);
    });
}

// Without names the text is parked in `m_filesWaiting`, where a later one replaces it, and
// `gatherNames` picks it up. The job shares ownership of the names, so a refresh may replace
// `m_names` while it reads.
void LauncherModel::searchFiles(const QString& text)
{
    if (!m_names) {
        m_filesWaiting = text;
        return;
    }
    m_executor.run([names = m_names, text](std::stop_token stop) { return names->find(text, filesRead, stop); },
        [self = QPointer(this)](std::vector<QString> paths) {
            if (self)
                self->showFiles(paths);
        },
        m_fileSearch.get_token());
}

void LauncherModel::showFiles(const std::vector<QString>& paths)
{
    const QString library = m_home + QStringLiteral("/Library/");
    std::vector<LauncherResult> files;
    for (const QString& path : paths) {
        // Counts the rows kept, not the paths read, so skipped paths do not use up the 8 places.
        if (files.size() == maxFiles)
            break;
        if (path.isEmpty() || path.startsWith(library) || path.contains(QStringLiteral("/node_modules/"))
            || path.contains(QStringLiteral("/.")))
            continue;
        QString folder = path.section(QLatin1Char('/'), 0, -2);
        // The slash in the test matters: with the home "/home/u", the folder "/home/u/docs"
        // becomes "~/docs", but "/home/u2" must not become "~2".
        if (folder == m_home || folder.startsWith(m_home + QLatin1Char('/')))
            folder = QStringLiteral("~") + folder.mid(m_home.size());
        files.push_back(
            {path, path.section(QLatin1Char('/'), -1), folder, LauncherResult::File{QUrl::fromLocalFile(path)}});
    }
    // Made anew instead of appending to `m_results`, which may still hold file rows from older
    // names and would then show them twice.
    std::vector<LauncherResult> rows = immediate(trimmed(m_query));
    rows.insert(rows.end(), files.begin(), files.end());
    setResults(std::move(rows));
}

void LauncherModel::cancelFileSearch()
{
    m_fileTask.cancel();
    m_fileSearch.request_stop();
    // A stop request cannot be taken back, so the next search needs a new source; a token of the
    // old one would tell it to stop at once.
    m_fileSearch = std::stop_source();
    m_filesWaiting.reset();
}

} // namespace vesk
