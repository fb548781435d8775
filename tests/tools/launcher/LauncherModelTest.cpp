// The launcher's search page: rows for a query, their order, the delayed file search, the highlight
// and what performing a row does.
#include "tests/tools/launcher/LauncherFixture.h"

#include "app/tools/launcher/LauncherRows.h"
#include "shared/CalendarContext.h"
#include "shared/Json.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/OpenedLinks.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QSignalSpy>

#include <sys/stat.h>
#include <utime.h>

#include <tuple>

namespace vesk {
namespace {

// Drives a LauncherModel on a simulated workspace, a manual clock and a queued executor, and
// checks the rows a query gives and what running a row does. setQuery fills in answers,
// applications, actions and Shortcuts at once; file rows follow only when the typing pause has
// passed on the clock and the names have been gathered on the executor. Tests that need the
// gathered lists therefore call show() or loadApps() first, and the file tests move time on before
// they look. run() acts on the selected row, so a test that wants another row sets the selection
// beforehand.
class LauncherModelTest : public test::LauncherFixture {};

// The order matters beyond the display: other tests use the value of a LauncherAction as the index
// of its row in this list.
const QStringList nineActions{QStringLiteral("Play or Pause Music"), QStringLiteral("Next Track"),
    QStringLiteral("Mute or Unmute"), QStringLiteral("Start 25 Minute Focus"), QStringLiteral("Open Pocket"),
    QStringLiteral("Pick a Color from the Screen"), QStringLiteral("Keep This Computer Awake"),
    QStringLiteral("Turn Off the Display"), QStringLiteral("Open Trash")};

TEST_F(LauncherModelTest, AnEmptyQueryShowsTheNineActionsAndLooksForNoFiles)
{
    show();
    EXPECT_EQ(titles(), nineActions);
    launcher->setQuery(QStringLiteral(" \t "));
    EXPECT_EQ(titles(), nineActions);
    for (const auto& row : launcher->results()) {
        EXPECT_EQ(row.detail, QStringLiteral("Tallowmere"));
        EXPECT_TRUE(row.id.startsWith(QStringLiteral("action-")));
    }
    EXPECT_EQ(launcher->results()[6].id, QStringLiteral("action-awake"));
    // No timer is waiting, so neither the empty query nor the blank one has scheduled a file
    // search.
    EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(LauncherModelTest, ASumComesFirstAndRunningItCopiesTheAnswerAndCloses)
{
    workspace.install(QStringLiteral("calc.desktop"), QStringLiteral("Calculator 2"));
    show();
    int closes = 0;
    launcher->setClose([&] { ++closes; });
    launcher->setQuery(QStringLiteral("2+2"));
    ASSERT_FALSE(launcher->results().empty());
    const LauncherResult& answer = launcher->results().front();
    EXPECT_EQ(answer,
        (LauncherResult{QStringLiteral("answer"), QStringLiteral("4"), QStringLiteral("Return copies the answer"),
            LauncherResult::Answer{QStringLiteral("4")}}));
    // Put there after the query, so the 4 found below can only come from the run and not from
    // typing the sum.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    launcher->run();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4"));
    EXPECT_EQ(closes, 1);

    // Under a locale that writes a decimal comma the answer does too, as the sum was read.
    const QLocale pinned;
    // 10/4 is 2.5 and reads "2,5" in German. The British case types a decimal comma, which is
    // understood, but gets its answer with a dot: the locale decides how the answer is written,
    // not how the sum is read.
    for (const auto& [locale, sum, shown] : {std::tuple{QLocale(QLocale::German, QLocale::Germany), "10/4", "2,5"},
             std::tuple{QLocale(QLocale::German, QLocale::Germany), "1,5*2", "3"},
             std::tuple{QLocale(QLocale::French, QLocale::France), "-1,25-1", "-2,25"},
             std::tuple{QLocale(QLocale::English, QLocale::UnitedKingdom), "1,5+1", "2.5"}}) {
        SCOPED_TRACE(sum);
        // Changed before the query is set, because the answer row carries finished text rather
        // than a number.
        QLocale::setDefault(locale);
        launcher->setQuery(QString::fromLatin1(sum));
        ASSERT_FALSE(launcher->results().empty());
        EXPECT_EQ(launcher->results().front().title, QString::fromUtf8(shown));
        EXPECT_EQ(
            launcher->results().front().kind, LauncherResult::Kind{LauncherResult::Answer{QString::fromUtf8(shown)}})
            << "what Return copies";
    }
    QLocale::setDefault(pinned);

    // Outside the rows nothing happens.
    launcher->setSelection(int(launcher->results().size()));
    // The selection stands one past the last row, so the run finds nothing to perform and must not
    // close the launcher either.
    launcher->run();
    EXPECT_EQ(closes, 1);
}

TEST_F(LauncherModelTest, ApplicationsRankByScoreThenByNameAsTheDesktopSortsThem)
{
    struct Case {
        const char* what;
        QStringList names; // in catalogue order
        QString query;
        QStringList shown;
    };
    // Names with equal scores are put in order by the desktop's rules, so "App 2" comes before
    // "App 10". Score goes first: for "app", the name "App" gets 100, "My App" 60 and "Zapp" 30.
    // The Greek query is retyped as "saf", which begins "Safari".
    const std::vector<Case> cases{
        {"numbers by value", {QStringLiteral("App 10"), QStringLiteral("App 2")}, QStringLiteral("app"),
            {QStringLiteral("App 2"), QStringLiteral("App 10")}},
        {"letter case ignored",
            {QStringLiteral("beta Tool"), QStringLiteral("Alpha Tool"), QStringLiteral("Gamma tool")},
            QStringLiteral("tool"),
            {QStringLiteral("Alpha Tool"), QStringLiteral("beta Tool"), QStringLiteral("Gamma tool")}},
        {"byte order is not the desktop's", {QStringLiteral("Beta Tool"), QStringLiteral("alpha Tool")},
            QStringLiteral("tool"), {QStringLiteral("alpha Tool"), QStringLiteral("Beta Tool")}},
        {"a new list of as many names is ordered afresh", {QStringLiteral("Able Tool"), QStringLiteral("Zed Tool")},
            QStringLiteral("tool"), {QStringLiteral("Able Tool"), QStringLiteral("Zed Tool")}},
        {"a better score wins over the name", {QStringLiteral("My App"), QStringLiteral("Zapp"), QStringLiteral("App")},
            QStringLiteral("app"), {QStringLiteral("App"), QStringLiteral("My App"), QStringLiteral("Zapp")}},
        {"six at most",
            {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"),
                QStringLiteral("T5"), QStringLiteral("T6"), QStringLiteral("T7")},
            QStringLiteral("t"),
            {QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3"), QStringLiteral("T4"),
                QStringLiteral("T5"), QStringLiteral("T6")}},
        {"the Greek layout", {QStringLiteral("Safari"), QStringLiteral("Terminal")}, QStringLiteral("σαφ"),
            {QStringLiteral("Safari")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<LauncherModel::App> apps;
        // A workspace of its own for each case, so names from an earlier case do not remain in the
        // list.
        platform::workspace::SimulatedWorkspace listed;
        for (int i = 0; i < c.names.size(); ++i)
            listed.install(QStringLiteral("app%1.desktop").arg(i), c.names[i]);
        // The simulated list is in id order, which is the catalogue order here.
        launcher->setApps(LauncherModel::catalogue(listed));
        launcher->setQuery(c.query);
        QStringList apps_;
        for (const auto& row : launcher->results()) {
            // Actions can match the same query, as "Turn Off the Display" does for "t", so only
            // the application rows are compared.
            if (std::holds_alternative<LauncherResult::App>(row.kind)) {
                apps_ << row.title;
                EXPECT_EQ(row.detail, QStringLiteral("App"));
                // The id of an application row is the path of its desktop file, the same one its
                // url points to.
                EXPECT_EQ(row.id, std::get<LauncherResult::App>(row.kind).url.toLocalFile());
            }
        }
        EXPECT_EQ(apps_, c.shown);
        // Neighbouring cases ask for the same "tool". Emptying the query between them makes the
        // next setQuery a real change of text.
        launcher->setQuery(QString());
    }
}

TEST_F(LauncherModelTest, EqualNamesKeepTheCatalogueOrder)
{
    workspace.install(QStringLiteral("b.desktop"), QStringLiteral("Same"));
    workspace.install(QStringLiteral("a.desktop"), QStringLiteral("Same"));
    workspace.install(QStringLiteral("c.desktop"), QStringLiteral("same"));
    auto apps = LauncherModel::catalogue(workspace);
    // Turned round so that the expected order c, b, a can only come from the list that was handed
    // over. Sorting by id or keeping the workspace's order would give a, b, c. The names differ at
    // most in case, which the sort ignores.
    std::reverse(apps.begin(), apps.end());
    launcher->setApps(apps);
    launcher->setQuery(QStringLiteral("same"));
    QStringList ids;
    for (const auto& row : launcher->results())
        ids << row.id.section(u'/', -1);
    EXPECT_EQ(
        ids, (QStringList{QStringLiteral("c.desktop"), QStringLiteral("b.desktop"), QStringLiteral("a.desktop")}));
}

// A listing made beside the last one reuses its prepared names, and ends up as a fresh one would
// after names move, appear and change.
TEST_F(LauncherModelTest, AListingBesideTheLastOneEqualsAFreshOne)
{
    workspace.install(QStringLiteral("b.desktop"), QStringLiteral("Beta Tool"));
    workspace.install(QStringLiteral("c.desktop"), QStringLiteral("Gamma"));
    workspace.install(QStringLiteral("d.desktop"), QStringLiteral("Éclair"));
    const auto last = LauncherModel::catalogue(workspace);
    // The ids go from b, c, d to a, c, d: a is new, b is gone, and c keeps its id under another
    // name. Only d may reuse what was prepared for it.
    workspace.install(QStringLiteral("a.desktop"), QStringLiteral("Alpha"));
    workspace.install(QStringLiteral("c.desktop"), QStringLiteral("Delta 2"));
    workspace.uninstall(QStringLiteral("b.desktop"));
    const auto reused = LauncherModel::catalogue(workspace, last);
    const auto fresh = LauncherModel::catalogue(workspace);
    // The loop indexes both lists by the length of one, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(reused.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        SCOPED_TRACE(fresh[i].name.toStdString());
        EXPECT_EQ(reused[i].name, fresh[i].name);
        EXPECT_EQ(reused[i].id, fresh[i].id);
        EXPECT_EQ(reused[i].path, fresh[i].path);
        // The prepared search texts are compared as well as the visible names. If c kept its old
        // ones, it would show "Delta 2" but still be found under "gamma".
        EXPECT_EQ(reused[i].match.text, fresh[i].match.text);
        EXPECT_EQ(reused[i].match.words, fresh[i].match.words);
        EXPECT_EQ(reused[i].match.initials, fresh[i].match.initials);
        EXPECT_EQ(reused[i].match.characters, fresh[i].match.characters);
    }
}

TEST_F(LauncherModelTest, ActionsAndShortcutsMatchInTheirOwnOrder)
{
    const QString tool = home + QStringLiteral("/bin/shortcuts");
    ASSERT_TRUE(test::writeFixture(tool,
        "#!/bin/sh\n[ \"$1\" = list ] && printf 'Open Notes\\nTurn On Lights\\nTurn Off Lights\\nTurn Up\\nTurn '"
        "'Down\\nTurn Around\\n'\n",
        true));
    ShortcutsTool listing(tool);
    // The fixture's own model has a Shortcuts tool without a path, which lists nothing, so this
    // test builds a second model around the script.
    LauncherModel withShortcuts({clock, executor, workspace, *actions, listing, windows, home, home});
    withShortcuts.loadApps();
    settle();
    withShortcuts.setQuery(QStringLiteral("turn"));
    QStringList rows;
    for (const auto& row : withShortcuts.results())
        rows << row.id;
    // Five Shortcuts contain "turn" but only four rows come, so "Turn Around" is left out. They
    // keep the order in which the tool printed them, neither sorted by name nor ranked, and stand
    // after the matching action.
    EXPECT_EQ(rows,
        (QStringList{QStringLiteral("action-displayOff"), QStringLiteral("shortcut-Turn On Lights"),
            QStringLiteral("shortcut-Turn Off Lights"), QStringLiteral("shortcut-Turn Up"),
            QStringLiteral("shortcut-Turn Down")}));
    EXPECT_EQ(withShortcuts.results()[1].detail, QStringLiteral("Shortcut"));
}

TEST_F(LauncherModelTest, TitlesFollowTheFocusSessionAndKeepAwake)
{
    show();
    // Changes the query to a letter and back, because setting the same empty text again might
    // leave the old rows in place. With the empty query the action's value is also its row number.
    const auto title = [&](LauncherAction action) {
        launcher->setQuery(QStringLiteral("x"));
        launcher->setQuery(QString());
        return launcher->results()[std::size_t(action)].title;
    };
    launcher->setSelection(int(LauncherAction::focus));
    launcher->run();
    ASSERT_TRUE(model->focusSession().has_value());
    EXPECT_EQ(title(LauncherAction::focus), QStringLiteral("End Focus"));
    // Set again before each run, since title() changed the query and that sends the selection back
    // to the first row.
    launcher->setSelection(int(LauncherAction::focus));
    launcher->run();
    EXPECT_FALSE(model->focusSession().has_value());
    EXPECT_EQ(title(LauncherAction::focus), QStringLiteral("Start 25 Minute Focus"));

    launcher->setSelection(int(LauncherAction::awake));
    launcher->run();
    EXPECT_TRUE(keepAwake.active());
    EXPECT_EQ(title(LauncherAction::awake), QStringLiteral("Let This Computer Sleep"));
    launcher->setSelection(int(LauncherAction::awake));
    launcher->run();
    EXPECT_EQ(title(LauncherAction::awake), QStringLiteral("Keep This Computer Awake"));

    // A keep-awake the desktop refuses stays off, and the next run asks again.
    keepAwake.setRefuses(true);
    launcher->setSelection(int(LauncherAction::awake));
    launcher->run();
    EXPECT_EQ(title(LauncherAction::awake), QStringLiteral("Keep This Computer Awake"));
    // Counts the first switching on and the refused one; switching off in between asks the desktop
    // for nothing.
    EXPECT_EQ(keepAwake.requests(), 2);
}

TEST_F(LauncherModelTest, MovingClampsToTheRowsOfThePage)
{
    show();
    launcher->move(-1);
    EXPECT_EQ(launcher->selection(), 0);
    launcher->move(100);
    // Nine rows, so the last valid index is 8 and a move of 100 stops there.
    EXPECT_EQ(launcher->selection(), 8);
    // Watched only from here, where the selection is already at the end: a move that is clamped
    // back to the same row must not send a signal.
    QSignalSpy moved(launcher.get(), &LauncherModel::selectionChanged);
    launcher->move(1);
    EXPECT_EQ(launcher->selection(), 8);
    EXPECT_EQ(moved.count(), 0);
    launcher->move(-3);
    EXPECT_EQ(launcher->selection(), 5);

    launcher->setQuery(QStringLiteral("abc"));
    // New rows put the selection back at the top; the old index 5 could lie outside a shorter
    // list.
    EXPECT_EQ(launcher->selection(), 0);
    launcher->setPage(LauncherPage::apps);
    EXPECT_EQ(launcher->rows(), 0);
    // With no rows the upper limit would be -1, so the clamp must still end at 0.
    launcher->move(1);
    EXPECT_EQ(launcher->selection(), 0);
    EXPECT_TRUE(launcher->query().isEmpty());
}

TEST_F(LauncherModelTest, AnUnchangedListAnnouncesNothing)
{
    show();
    QSignalSpy changed(launcher.get(), &LauncherModel::resultsChanged);
    launcher->setQuery(QStringLiteral("Open"));
    // The same text with blanks around it gives the same rows, so the only signal is the one from
    // the query before.
    launcher->setQuery(QStringLiteral(" Open\t"));
    EXPECT_EQ(changed.count(), 1);

    // Canonically equivalent texts are the same row; a file is never the application at its path.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/x/Café"));
    const LauncherResult composed{
        QStringLiteral("/x/Café"), QStringLiteral("Café"), QStringLiteral("~"), LauncherResult::File{url}};
    // Only the title differs: its é is now an e followed by a combining accent, which is another
    // sequence of characters for the same text.
    LauncherResult decomposed = composed;
    decomposed.title = composed.title.normalized(QString::NormalizationForm_D);
    EXPECT_EQ(composed, decomposed);
    LauncherResult app = composed;
    app.kind = LauncherResult::App{url};
    EXPECT_FALSE(composed == app);
    // Raw page names are compared with their case, so the capital S matches no page.
    EXPECT_FALSE(fromRaw<LauncherPage>("Search").has_value());
    EXPECT_EQ(fromRaw<LauncherPage>("apps"), LauncherPage::apps);
    EXPECT_EQ(title(LauncherPage::apps), QStringLiteral("Busy Apps"));
}

TEST_F(LauncherModelTest, PerformingAnApplicationOpensItAndRevealingOpensItsFolder)
{
    workspace.install(QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor"));
    show();
    launcher->setQuery(QStringLiteral("edit"));
    ASSERT_FALSE(launcher->results().empty());
    launcher->run();
    ASSERT_EQ(workspace.openings().size(), 1u);
    EXPECT_EQ(workspace.openings()[0].desktopID, QStringLiteral("org.example.Editor.desktop"));
    EXPECT_TRUE(workspace.openings()[0].activates);

    // No file manager answers on this test's bus, so the folder opens.
    test::OpenedLinks opened({QStringLiteral("file")});
    launcher->setQuery(QStringLiteral("edi"));
    // The argument asks for the place of the application instead of starting it, so the count of
    // openings must stay at one.
    launcher->run(true);
    settle();
    EXPECT_EQ(workspace.openings().size(), 1u);
    EXPECT_EQ(opened.links, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/usr/share/applications"))});
}

// Sets a file's modification time, seconds after an early fixed date.
void touch(const QString& path, int seconds)
{
    const struct utimbuf times {
        1000000000 + seconds, 1000000000 + seconds
    };
    // A failed assertion here returns from this helper only; the caller goes on, but the test is
    // marked as failed.
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0) << path.toStdString();
}

// SetUp builds a home folder for each test. The model already exists by then, made in the
// fixture's constructor, but it gathers names only on loadApps, so the tests see the finished
// tree.
class LauncherFilesTest : public test::LauncherFixture {
protected:
    void SetUp() override
    {
        const QByteArray bytes("x");
        // 300 matches in a plain folder, newer by number.
        for (int i = 0; i < 300; ++i) {
            // The number is padded to three digits, so "report-29" matches 290 to 299 and not
            // report-029.
            const QString path = home + QStringLiteral("/Documents/report-%1.txt").arg(i, 3, 10, QLatin1Char('0'));
            ASSERT_TRUE(test::writeFixture(path, bytes));
            touch(path, 1000 + i);
        }
        // Newer still, but never shown: hidden, in node_modules, under Library.
        for (const char* place : {"/.hidden/report-h.txt", "/code/node_modules/report-n.txt", "/Library/report-l.txt",
                 "/Documents/.report-dot.txt"}) {
            const QString path = home + QString::fromLatin1(place);
            ASSERT_TRUE(test::writeFixture(path, bytes));
            // Later than the newest plain file, which is at 1299, so if one of these were not
            // skipped it would stand ahead of the plain files and be noticed.
            touch(path, 5000);
        }
        // An old file the desktop remembers opening lately comes first.
        touch(home + QStringLiteral("/Documents/report-007.txt"), 10);
        // The fixture gives the model this data folder, so this is the list of recent files it
        // reads. The visit lies years after the modification times set above, which lifts
        // report-007 to the top although touch has just made it the oldest.
        ASSERT_TRUE(test::writeFixture(home + QStringLiteral("/data/recently-used.xbel"),
            "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\">\n<bookmark href=\"file://"
                + QUrl::toPercentEncoding(home, "/")
                + "/Documents/report-007.txt\" added=\"2020-01-01T10:00:00Z\" modified=\"2020-01-01T10:00:00Z\" "
                  "visited=\"2024-05-01T10:00:00.5Z\"/>\n</xbel>\n"));
        // A link out of the home is listed but never followed.
        ASSERT_TRUE(test::writeFixture(home + QStringLiteral("/../outside/report-out.txt"), bytes));
        // The file behind the link keeps the time at which it was written, far newer than the
        // others. Following the link would therefore put report-out.txt among the first rows.
        ASSERT_EQ(::symlink("../outside", QFile::encodeName(home + QStringLiteral("/away")).constData()), 0);
    }

    QStringList files() const
    {
        QStringList out;
        for (const auto& row : launcher->results()) {
            if (std::holds_alternative<LauncherResult::File>(row.kind))
                out << row.title;
        }
        return out;
    }
};

TEST_F(LauncherFilesTest, EightRecentMatchesArriveAPauseAfterTyping)
{
    show();
    launcher->setQuery(QStringLiteral("REPORT"));
    EXPECT_TRUE(files().isEmpty());
    // The pause lasts 0.18 seconds: at 0.17 nothing has been searched, and the step of 0.01 below
    // completes it.
    advance(0.17);
    EXPECT_TRUE(files().isEmpty());
    advance(0.01);
    // Eight rows at most: the remembered file, then the seven newest by modification time, 299
    // down to 293. The capitals of the query make no difference.
    EXPECT_EQ(files(),
        (QStringList{QStringLiteral("report-007.txt"), QStringLiteral("report-299.txt"),
            QStringLiteral("report-298.txt"), QStringLiteral("report-297.txt"), QStringLiteral("report-296.txt"),
            QStringLiteral("report-295.txt"), QStringLiteral("report-294.txt"), QStringLiteral("report-293.txt")}));
    // File rows stand at the end, so despite its name this is the last row, report-293.
    const LauncherResult& first = launcher->results().back();
    EXPECT_EQ(first.detail, QStringLiteral("~/Documents"));
    EXPECT_EQ(first.id, home + QStringLiteral("/Documents/report-293.txt"));
    EXPECT_EQ(std::get<LauncherResult::File>(first.kind).url, QUrl::fromLocalFile(first.id));

    // The file rows follow the rows that need no waiting.
    launcher->setQuery(QStringLiteral("open"));
    advance(0.18);
    EXPECT_EQ(titles().first(), QStringLiteral("Open Pocket"));
}

TEST_F(LauncherFilesTest, EachKeystrokeAndPageSwitchCancelsTheWaitingSearch)
{
    show();
    // One character looks for no files.
    launcher->setQuery(QStringLiteral("r"));
    EXPECT_EQ(clock.pendingCount(), 0u);
    launcher->setQuery(QStringLiteral("re"));
    advance(0.1);
    // Starts the pause again. The search for "re" was due at 0.18 but is dropped at 0.1; "rep" is
    // due at 0.28, so nothing has come at 0.2 and the last 0.08 brings the rows.
    launcher->setQuery(QStringLiteral("rep"));
    advance(0.1);
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(clock.pendingCount(), 1u);
    advance(0.08);
    EXPECT_EQ(files().size(), 8);

    launcher->setQuery(QStringLiteral("report-1"));
    advance(0.1);
    // Leaves the page while the search still has 0.08 seconds to wait. Coming back shows the plain
    // actions, because the switch dropped both the query and the waiting search.
    launcher->setPage(LauncherPage::clipboard);
    advance(1);
    launcher->setPage(LauncherPage::search);
    advance(1);
    EXPECT_EQ(titles(), nineActions);
}

TEST_F(LauncherFilesTest, ASearchTypedBeforeTheNamesArriveWaitsForThem)
{
    // The applications and Shortcuts arrive; the names are still being gathered.
    launcher->loadApps();
    // The executor runs one queued job at a time, so these two calls finish the applications and
    // the Shortcuts and leave the file names in the queue.
    ASSERT_TRUE(executor.runNext());
    ASSERT_TRUE(executor.runNext());
    launcher->setQuery(QStringLiteral("report-2"));
    // Moves the clock itself and not the fixture's advance(), so the pause ends without running
    // the queued job that gathers the names.
    clock.advance(0.18);
    EXPECT_TRUE(files().isEmpty());
    // Runs what is queued: the names arrive and the search that was waiting for them gives its
    // rows, with no further keystroke.
    settle();
    EXPECT_EQ(files().size(), 8);
    for (const QString& name : files())
        EXPECT_TRUE(name.startsWith(QStringLiteral("report-2"))) << name.toStdString();
}

// A file made while the launcher stays open is found once its list of names is a few seconds old
// and the query changes; fresher names are used as they are.
TEST_F(LauncherFilesTest, AFileMadeWhileTheLauncherIsOpenIsFoundWhenTheQueryNextChanges)
{
    show();
    launcher->setQuery(QStringLiteral("memo"));
    advance(LauncherModel::fileSearchDelay);
    EXPECT_TRUE(files().isEmpty());
    // Written after the names were gathered, so it cannot be found until they are gathered again.
    ASSERT_TRUE(test::writeFixture(home + QStringLiteral("/Documents/memo-new.txt"), QByteArray("x")));

    launcher->setQuery(QStringLiteral("memo-"));
    advance(LauncherModel::fileSearchDelay);
    EXPECT_TRUE(files().isEmpty()) << "the names are still fresh";

    advance(LauncherModel::namesLifetime);
    // Time alone does not refresh the rows; a change of the query does, once the names are too
    // old. The text therefore goes back from "memo-" to "memo".
    launcher->setQuery(QStringLiteral("memo"));
    advance(LauncherModel::fileSearchDelay);
    EXPECT_EQ(files(), QStringList{QStringLiteral("memo-new.txt")});
}

// File rows show the desktop's icon for the file, and the "doc" symbol where the icon theme has none.
TEST_F(LauncherFilesTest, AFileWithoutAThemeIconShowsTheDocSymbol)
{
    const QString picture = home + QStringLiteral("/icon.png");
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(picture));
    // An icon may be given as the path of a picture, which needs no icon theme, so this file has
    // an icon on every system. The next one names an icon that cannot be found, and the other
    // files have none set.
    workspace.setFileIcon(home + QStringLiteral("/Documents/report-299.txt"), {picture});
    workspace.setFileIcon(home + QStringLiteral("/Documents/report-298.txt"), {QStringLiteral("no-such-theme-icon")});
    LauncherRows rows(*launcher, workspace, CalendarContext::current());
    show();
    launcher->setQuery(QStringLiteral("report-29"));
    advance(LauncherModel::fileSearchDelay);
    int checked = 0;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const QModelIndex index = rows.index(i, 0);
        const QString title = index.data().toString();
        if (!title.startsWith(QStringLiteral("report-")))
            continue;
        SCOPED_TRACE(title.toStdString());
        const bool themed = title == QStringLiteral("report-299.txt");
        EXPECT_EQ(index.data(LauncherRows::iconRole).isValid(), themed);
        EXPECT_EQ(index.data(LauncherRows::symbolRole).toString(), themed ? QString() : QStringLiteral("doc"));
        ++checked;
    }
    // Ten names match but eight rows are shown. The count also makes sure that the loop has
    // checked file rows and not skipped them all.
    EXPECT_EQ(checked, 8);
}

} // namespace
} // namespace vesk
