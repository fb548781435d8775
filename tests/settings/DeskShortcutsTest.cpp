// The store of app shortcuts per notch layout on a simulated workspace and an isolated defaults
// domain.
#include "app/settings/DeskShortcuts.h"

#include "platform/defaults/Defaults.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Googletest finds PrintTo by argument-dependent lookup, so this overload has to sit in the global
// namespace next to QString. Failed comparisons then show the text in quotes.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vesk {

// Declared in vesk, the namespace of AppShortcut, for the same lookup. Vectors and maps of
// shortcuts print through it element by element, as in {a.desktop, a}.
inline void PrintTo(const AppShortcut& shortcut, std::ostream* os)
{
    *os << '{' << shortcut.id.toStdString() << ", " << shortcut.name.toStdString() << '}';
}

namespace test {
namespace {

using platform::defaults::Defaults;

// Builds a shortcut from a bare id. Without a name the id doubles as the name: app("a") gives
// {a.desktop, a}, while app("a", "Editor") gives {a.desktop, Editor}.
AppShortcut app(const char* id, const char* name = nullptr)
{
    return {QString::fromLatin1(id) + QStringLiteral(".desktop"), QString::fromUtf8(name ? name : id)};
}

// Googletest builds a new fixture for each test, so defaults, workspace and alerts start empty.
// The store exists only after make(), which lets a test place stored values before the store reads
// them.
class Shortcuts : public ::testing::Test {
protected:
    // Replaces the store of an earlier call, so a reference returned before is dead afterwards.
    // The defaults, the workspace and the collected alerts carry over, which makes a second call
    // act like a restart on the same data.
    DeskShortcuts& make()
    {
        store = std::make_unique<DeskShortcuts>(*defaults, &workspace);
        store->alert = [this](const QString& title, const QString& text) { alerts.push_back({title, text}); };
        return *store;
    }
    std::optional<QByteArray> stored() const { return defaults->data(DeskShortcuts::key); }
    // Reads the defaults rather than the store's memory. A missing key and a value that does not
    // decode both give nullopt, so comparing with a filled optional also demands that a readable
    // value is there.
    std::optional<AppShortcutGroups> storedGroups() const
    {
        const auto data = stored();
        return data ? decode<AppShortcutGroups>(*data) : std::nullopt;
    }

    std::unique_ptr<Defaults> defaults =
        Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::workspace::SimulatedWorkspace workspace;
    // Declared after the defaults and the workspace it is built on, so it is destroyed before
    // them.
    std::unique_ptr<DeskShortcuts> store;
    std::vector<std::pair<QString, QString>> alerts;
};

// Each row runs its change on a new store and then compares four views: the groups in memory, the
// message, the stored value and what a second store reads back.
TEST_F(Shortcuts, ChangesFollowTheLimitAndTheRefusalRules)
{
    const std::optional<QString> manual;
    const QString work = QStringLiteral("work");
    const QString duplicate = DeskShortcuts::duplicateMessage;
    // The groups and the message are the state after the last call of change. A message that
    // appeared and was cleared on the way does not show here.
    struct Case {
        const char* name;
        std::function<void(DeskShortcuts&)> change;
        AppShortcutGroups groups;
        std::optional<QString> message;
    };
    // Fills "work" exactly to the limit, so that the next new application is the one refused.
    auto six = [&](DeskShortcuts& s) {
        for (const char* id : {"a", "b", "c", "d", "e", "f"})
            s.add(app(id), work);
    };
    const std::vector<AppShortcut> sixApps{app("a"), app("b"), app("c"), app("d"), app("e"), app("f")};
    const std::vector<Case> cases{
        {"no layout is the manual layout", [&](auto& s) { s.add(app("a"), manual); },
            {{QStringLiteral("manual"), {app("a")}}}, std::nullopt},
        {"the manual layout is no layout",
            [&](auto& s) {
                // The first call names the layout and the second passes none. Both land in
                // "manual", so the second finds a.desktop already there.
                s.add(app("a"), QStringLiteral("manual"));
                s.add(app("a"), manual);
            },
            {{QStringLiteral("manual"), {app("a")}}}, duplicate},
        {"a duplicate under another name",
            [&](auto& s) {
                // Identity is the id alone: both calls carry a.desktop, so the second is refused
                // and the first name, Editor, stays.
                s.add(app("a", "Editor"), work);
                s.add(app("a", "Other Editor"), work);
            },
            {{work, {app("a", "Editor")}}}, duplicate},
        {"the same application in two layouts",
            [&](auto& s) {
                // Duplicates are looked for within one layout, so a.desktop may stand in both. The
                // removal matches by id and ignores the name, and the emptied "manual" stays as a
                // key with an empty list.
                s.add(app("a"), work);
                s.add(app("a"), manual);
                s.remove(app("a", "any name"), manual);
            },
            {{work, {app("a")}}, {QStringLiteral("manual"), {}}}, std::nullopt},
        {"six in the order added", six, {{work, sixApps}}, std::nullopt},
        {"a seventh changes nothing and keeps the message",
            [&](auto& s) {
                // Adding "a" again sets the duplicate message. The refusal of "g" for lack of room
                // then has to leave that message alone; clearing it would give nullopt here.
                six(s);
                s.add(app("a"), work);
                s.add(app("g"), work);
            },
            {{work, sixApps}}, duplicate},
        {"a duplicate on a full layout still answers",
            [&](auto& s) {
                // The list is full and f.desktop is in it, so both refusals apply. The message
                // shows that the duplicate check comes before the limit check.
                six(s);
                s.add(app("f", "F again"), work);
            },
            {{work, sixApps}}, duplicate},
        {"a success clears the message",
            [&](auto& s) {
                s.add(app("a"), work);
                s.add(app("a"), work);
                s.add(app("b"), work);
            },
            {{work, {app("a"), app("b")}}}, std::nullopt},
        {"removing keeps the others in order",
            [&](auto& s) {
                for (const char* id : {"a", "b", "c"})
                    s.add(app(id), work);
                s.remove(app("b"), work);
            },
            {{work, {app("a"), app("c")}}}, std::nullopt},
        {"removing from a missing layout stores an empty list",
            [&](auto& s) {
                // The second add leaves a duplicate message. Removing from a layout that has no
                // list still counts as a change: it clears the message and creates "laptop" with
                // an empty list.
                s.add(app("a"), work);
                s.add(app("a"), work);
                s.remove(app("a"), QStringLiteral("laptop"));
            },
            {{work, {app("a")}}, {QStringLiteral("laptop"), {}}}, std::nullopt},
        {"discarding a missing layout rewrites and clears the message",
            [&](auto& s) {
                // Unlike a removal, discarding an unknown layout creates no entry for it, so only
                // "work" is left, and the message of the second add is gone.
                s.add(app("a"), work);
                s.add(app("a"), work);
                s.discard(QStringLiteral("C1"));
            },
            {{work, {app("a")}}}, std::nullopt},
        {"discarding a layout",
            [&](auto& s) {
                // Discarding drops the key itself, whereas removing the last shortcut would leave
                // the key with an empty list.
                s.add(app("a"), work);
                s.add(app("b"), QStringLiteral("C1"));
                s.discard(work);
            },
            {{QStringLiteral("C1"), {app("b")}}}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one defaults domain. The key has to go before make(), or the new store
        // would start with the groups of the case before.
        defaults->remove(DeskShortcuts::key);
        DeskShortcuts& s = make();
        c.change(s);
        EXPECT_EQ(s.groups(), c.groups);
        EXPECT_EQ(s.message(), c.message);
        EXPECT_EQ(storedGroups(), std::optional(c.groups));
        // A list that is empty reads as one that is missing.
        for (const auto& [layout, items] : c.groups)
            EXPECT_EQ(s.items(layout), items);
        EXPECT_TRUE(s.items(QStringLiteral("nowhere")).empty());
        // What was stored is what the next start reads.
        EXPECT_EQ(DeskShortcuts(*defaults, &workspace).groups(), c.groups);
    }
}

TEST_F(Shortcuts, WritesOneCompactObjectOfArraysAndAnnouncesChanges)
{
    DeskShortcuts& s = make();
    // The spies are attached before the first change and are not reset, so the counts below are
    // running totals.
    QSignalSpy items(&s, &DeskShortcuts::itemsChanged);
    QSignalSpy message(&s, &DeskShortcuts::messageChanged);
    s.add(app("org.example.Editor", "Editor"), std::nullopt);
    s.remove(app("x"), QStringLiteral("work"));
    // Compared byte for byte, so added spaces or another key order would fail. The removal of an
    // unknown shortcut is what put "work":[] there.
    EXPECT_EQ(stored(), QByteArray(R"({"manual":[{"id":"org.example.Editor.desktop","name":"Editor"}],"work":[]})"));
    EXPECT_EQ(items.count(), 1); // an empty list stored where none was shows the same
    // The first repeat sets the message and signals once. The second sets the same message again,
    // so the count stays at 1.
    s.add(app("org.example.Editor"), std::nullopt);
    s.add(app("org.example.Editor"), std::nullopt);
    EXPECT_EQ(message.count(), 1);
    // One discard causes both signals: the list of "manual" empties, taking items from 1 to 2, and
    // the duplicate message clears, taking message from 1 to 2.
    s.discard(QStringLiteral("manual"));
    EXPECT_EQ(items.count(), 2);
    EXPECT_EQ(message.count(), 2);
    EXPECT_FALSE(s.message());
}

TEST_F(Shortcuts, KeepsAnUnreadableValueAsideUntilTheNextChangeReplacesIt)
{
    const QString aside = DeskShortcuts::key + QStringLiteral("-unreadable");
    // Broken syntax, a missing or numeric name, an array at the top, an object or null in place of
    // a list, a cut-off object and no bytes at all. One bad entry makes the whole value
    // unreadable; the good parts are not picked out.
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"work":[{"id":"a.desktop"}]})"),
             QByteArray(R"({"work":[{"id":"a.desktop","name":7}]})"), QByteArray(R"([{"id":"a","name":"A"}])"),
             QByteArray(R"({"work":{"id":"a.desktop","name":"A"}})"), QByteArray(R"({"work":null})"),
             QByteArray("{\"work\":[{\"id\":\"a.desktop\",\"name\":\"A\"}]"), QByteArray()}) {
        SCOPED_TRACE(bad.toStdString());
        // Clears the copy of the previous round, which would otherwise fail the check that reading
        // alone sets nothing aside.
        defaults->remove(aside);
        defaults->setData(DeskShortcuts::key, bad);
        DeskShortcuts& s = make();
        EXPECT_TRUE(s.groups().empty());
        EXPECT_TRUE(s.items(QStringLiteral("work")).empty());
        // Reading writes nothing.
        EXPECT_EQ(stored(), bad);
        EXPECT_FALSE(defaults->contains(aside));

        // The first change copies the old bytes to the second key and then writes its own groups.
        // Nothing of the bad value is merged in, so "work" holds just b.
        s.add(app("b"), QStringLiteral("work"));
        EXPECT_EQ(defaults->data(aside), bad);
        EXPECT_EQ(storedGroups(), std::optional(AppShortcutGroups{{QStringLiteral("work"), {app("b")}}}));
        s.add(app("c"), QStringLiteral("work"));
        EXPECT_EQ(defaults->data(aside), bad); // kept once
    }
    // A stored value of another type is no list of shortcuts, and nothing to keep.
    defaults->remove(aside);
    // The braces would decode as an empty object if they were bytes. Stored as text they are
    // simply replaced by the next change, with no copy set aside.
    defaults->setText(DeskShortcuts::key, QStringLiteral("{}"));
    make().add(app("b"), std::nullopt);
    EXPECT_FALSE(defaults->contains(aside));
    EXPECT_TRUE(storedGroups());
}

TEST_F(Shortcuts, ALongerStoredListShowsWholeAndTakesNoMore)
{
    std::vector<AppShortcut> eight;
    for (const char* id : {"a", "b", "c", "d", "e", "f", "g", "h"})
        eight.push_back(app(id));
    // Written straight to the defaults, since add() would stop at six. The limit applies when
    // adding, not when reading.
    defaults->setData(DeskShortcuts::key, encode(AppShortcutGroups{{QStringLiteral("work"), eight}}));
    DeskShortcuts& s = make();
    EXPECT_EQ(s.items(QStringLiteral("work")), eight);
    s.add(app("i"), QStringLiteral("work"));
    EXPECT_EQ(s.items(QStringLiteral("work")), eight);
    // Removal works above the limit and takes out one entry, from eight to seven, without cutting
    // the list down to six.
    s.remove(app("a"), QStringLiteral("work"));
    EXPECT_EQ(s.items(QStringLiteral("work")).size(), 7u);
}

TEST_F(Shortcuts, LaunchOpensInstalledApplicationsRaisedAndTellsOfTheRest)
{
    // Three outcomes are set up: editor opens, broken is installed but fails to open, and gone is
    // not installed at all.
    workspace.install(QStringLiteral("editor.desktop"), QStringLiteral("Editor"));
    workspace.install(QStringLiteral("broken.desktop"), QStringLiteral("Broken"));
    workspace.failOpening(QStringLiteral("broken.desktop"), QStringLiteral("Failed to execute child process"));
    DeskShortcuts& s = make();
    for (const char* id : {"editor", "broken", "gone"})
        s.add(app(id, id), std::nullopt);
    for (const auto& shortcut : s.items(std::nullopt))
        s.launch(shortcut);

    using Opening = platform::workspace::SimulatedWorkspace::Opening;
    EXPECT_EQ(workspace.openings(), (std::vector<Opening>{{QStringLiteral("editor.desktop"), true}}));
    const QString hint =
        QStringLiteral("Check that the application is installed. You can change this shortcut in Tallowmere Settings.");
    // Both failures give the same hint, in launch order, and the workspace's own error text does
    // not appear in it.
    EXPECT_EQ(alerts,
        (std::vector<std::pair<QString, QString>>{
            {QStringLiteral("Couldn’t open broken"), hint}, {QStringLiteral("Couldn’t open gone"), hint}}));
    EXPECT_EQ(s.items(std::nullopt).size(), 3u); // the entries stay

    // Without a workspace nothing opens.
    DeskShortcuts alone(*defaults, nullptr);
    int told = 0;
    alone.alert = [&](const QString&, const QString&) { ++told; };
    alone.launch(app("editor"));
    EXPECT_EQ(told, 1);
}

TEST_F(Shortcuts, IdsThatCouldNameAFileElsewhereNeverReachTheWorkspace)
{
    using platform::workspace::Workspace;
    // Refused are path separators, white space, control characters, a leading dot, two dots in a
    // row and an ending other than .desktop.
    for (const char* id : {"../evil.desktop", "a/b.desktop", "a b.desktop", ".desktop", "..desktop", "a\nb.desktop",
             "a\tb.desktop", "a\x7f.desktop", "firefox", "firefox.desktop.sh", ".hidden.desktop", "a..b.desktop"})
        EXPECT_FALSE(Workspace::acceptsID(QString::fromLatin1(id))) << id;
    for (const char* id : {"firefox.desktop", "org.gnome.TextEditor.desktop", "kde4-kate.desktop", "a_b-c.desktop"})
        EXPECT_TRUE(Workspace::acceptsID(QString::fromLatin1(id))) << id;

    // A stored id of that kind shows but does not open.
    workspace.install(QStringLiteral("a b.desktop"));
    // The same id is installed in the workspace, so a missing application cannot be why nothing
    // opens; the check of the id is. The launch still tells the user through one alert.
    defaults->setData(DeskShortcuts::key, R"({"manual":[{"id":"a b.desktop","name":"Spaced"}]})");
    DeskShortcuts& s = make();
    ASSERT_EQ(s.items(std::nullopt).size(), 1u);
    s.launch(s.items(std::nullopt).front());
    EXPECT_TRUE(workspace.openings().empty());
    EXPECT_EQ(alerts.size(), 1u);
}

// The application picker lists names as the launcher does, under any locale: letter case and
// accents set aside, numbers by value. The C locale would otherwise put "conky" after "Vim".
TEST(InstalledApps, ListInTheLaunchersOrderUnderEveryLocale)
{
    platform::workspace::SimulatedWorkspace workspace;
    // Installed out of order. The id is the name in lower case without spaces, so "App 10" becomes
    // app10.desktop.
    for (const char* name : {"Vim", "conky", "ImageMagick", "CopyQ", "éclair", "Editor", "App 10", "App 9"})
        workspace.install(
            QString::fromUtf8(name).toLower().remove(u' ') + QStringLiteral(".desktop"), QString::fromUtf8(name));
    // 9 comes before 10 by value, conky before CopyQ because n precedes p, and éclair before
    // Editor because c precedes d once the accent is set aside.
    const QStringList expected{QStringLiteral("App 9"), QStringLiteral("App 10"), QStringLiteral("conky"),
        QStringLiteral("CopyQ"), QStringLiteral("éclair"), QStringLiteral("Editor"), QStringLiteral("ImageMagick"),
        QStringLiteral("Vim")};
    // A default-constructed QLocale takes the current default, which is kept here to be put back
    // after the loop.
    const QLocale pinned;
    for (const QLocale& locale :
        {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // installedApps takes no locale, so the process-wide default is the one thing varied
        // between rounds.
        QLocale::setDefault(locale);
        QStringList names;
        for (const auto& app : DeskShortcuts::installedApps(workspace))
            names << app.name;
        EXPECT_EQ(names, expected);
    }
    QLocale::setDefault(pinned);
}

} // namespace
} // namespace test
} // namespace vesk
