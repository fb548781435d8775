// The app shortcuts over GIO and real desktop files: the installed list, a desktop file chosen in
// the file dialog, launching, and the icons the rows show. GIO reads the XDG data folders and the
// language once per process, so one set of folders serves every test here and is made before any.
#include "app/settings/DeskShortcuts.h"

#include "platform/defaults/Defaults.h"
#include "platform/workspace/linux/GioWorkspace.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the type's own
// namespace, which for QString is the global one.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vesk {

// Stands in vesk beside AppShortcut for the same lookup. Failed comparisons then print {id, name}
// instead of raw bytes.
inline void PrintTo(const AppShortcut& shortcut, std::ostream* os)
{
    *os << '{' << shortcut.id.toStdString() << ", " << shortcut.name.toStdString() << '}';
}

namespace test {
namespace {

// Builds a minimal application entry. Lines in `more` join the same group and each must end with a
// newline, as in "Icon=accessories-text-editor\n". /bin/true exits at once, so launching such an
// entry has no effect.
QByteArray entry(const QByteArray& name, const QByteArray& more = {})
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/true\n" + more;
}

// The data folders of the whole process: the user's, a system one and a Flatpak export folder.
class DesktopFolders : public ::testing::Environment {
public:
    // Static because the path helpers are used from every test without an instance. It is valid
    // from SetUp() to TearDown(), so the helpers must not be called during static initialisation.
    static inline QTemporaryDir* root = nullptr;
    static QString path(const QString& below) { return root->path() + u'/' + below; }
    // The folder helpers end in a slash, so a file name can be appended directly.
    static QString user() { return path(QStringLiteral("home/.local/share/applications/")); }
    static QString system() { return path(QStringLiteral("system/applications/")); }
    static QString flatpak() { return path(QStringLiteral("flatpak/exports/share/applications/")); }
    static QString bin() { return path(QStringLiteral("bin/")); }

    void SetUp() override
    {
        // QTemporaryDir replaces the XXXXXX with random characters, so runs at the same time don't
        // share folders.
        root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tallowmere-apps-XXXXXX"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(path(QStringLiteral("home/.local/share"))));
        // A colon separates the folders in XDG_DATA_DIRS. Each entry is the folder above
        // "applications", while system() and flatpak() name the one below it.
        qputenv("XDG_DATA_DIRS",
            QFile::encodeName(path(QStringLiteral("system")) + u':' + path(QStringLiteral("flatpak/exports/share"))));
        // Keeps the configuration of whoever runs the tests out of the results.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/.config"))));
        // Makes GIO choose Name[de], so the user's "twice" entry reads Meins and not Mine.
        qputenv("LANGUAGE", "de");
        // Entries can be limited to certain desktops, so a fixed name keeps the result the same
        // whatever session runs the tests.
        qputenv("XDG_CURRENT_DESKTOP", "TestDesk");

        QImage icon(8, 8, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        QDir().mkpath(bin());
        icon.save(bin() + QStringLiteral("recorder.png"));
        // The script finds its own folder through $0 and writes to "ran.part" before renaming it
        // to "ran". The launch test waits for "ran", which therefore never appears half written.
        write(bin() + QStringLiteral("recorder"),
            "#!/bin/sh\ndir=$(dirname \"$0\")\necho ran > \"$dir/ran.part\"\nmv \"$dir/ran.part\" \"$dir/ran\"\n",
            true);
        // App 10 and App 2 tell number-aware sorting from plain sorting, which would put "App 10"
        // first because '1' comes before '2'.
        write(user() + QStringLiteral("tallowmere-app-10.desktop"), entry("App 10"));
        write(user() + QStringLiteral("tallowmere-app-2.desktop"), entry("App 2", "Icon=accessories-text-editor\n"));
        // The system folder has an entry with the same id below. The user's folder ranks higher,
        // so this one hides it in the installed list.
        write(user() + QStringLiteral("tallowmere-twice.desktop"), entry("Mine", "Name[de]=Meins\n"));
        // This entry and the next, Hidden, are valid files that must not be listed.
        write(user() + QStringLiteral("tallowmere-nodisplay.desktop"), entry("NoDisplay", "NoDisplay=true\n"));
        write(user() + QStringLiteral("tallowmere-hidden.desktop"), entry("Hidden", "Hidden=true\n"));
        // An entry in a subfolder gets its id by joining the folder with a dash:
        // tallowmere-suite/writer.desktop becomes tallowmere-suite-writer.desktop.
        write(user() + QStringLiteral("tallowmere-suite/writer.desktop"), entry("Writer"));
        // The file holds a backslash and a t, the desktop format's escape for a tab, so the name
        // GIO returns contains a real tab.
        write(user() + QStringLiteral("tallowmere-control.desktop"), entry("Tab\\tName"));
        // Without a [Desktop Entry] group this can't be read as an application, although its name
        // and folder are right.
        write(user() + QStringLiteral("tallowmere-garbage.desktop"), "this is no desktop entry\n\x01\xff");
        // LaunchRunsTheEntryAndTellsOfOneRemovedSinceListing deletes this file, so no other test
        // may count on it.
        write(user() + QStringLiteral("tallowmere-doomed.desktop"), entry("Doomed"));
        // Written out in full because entry() always sets Exec to /bin/true, and this one has to
        // run the script.
        write(user() + QStringLiteral("tallowmere-recorder.desktop"),
            "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" + bin().toUtf8()
                + "recorder\nIcon=" + bin().toUtf8() + "recorder.png\n");
        write(system() + QStringLiteral("tallowmere-twice.desktop"), entry("System"));
        write(system() + QStringLiteral("tallowmere-text.desktop"), entry("Text Editor"));
        // Two ids share one name; both must be listed, since the id alone makes an application
        // distinct.
        write(system() + QStringLiteral("tallowmere-same-a.desktop"), entry("Same"));
        write(system() + QStringLiteral("tallowmere-same-b.desktop"), entry("Same"));
        write(flatpak() + QStringLiteral("org.tallowmere.Flat.desktop"), entry("Flat"));
        // Has the file name of an installed application but lies outside the data folders, so it
        // must not pass for that application.
        write(path(QStringLiteral("Downloads/tallowmere-app-2.desktop")), entry("Downloaded"));
        // GIO reads the folders now, before the tests' own homes replace these variables.
        platform::workspace::GioWorkspace().applications();
    }
    // QTemporaryDir removes its folder and everything in it when destroyed.
    void TearDown() override { delete root; }

private:
    // ASSERT_TRUE returns from the function it stands in, so that function has to be void. A
    // failed write ends this call and not SetUp() itself.
    static void write(const QString& file, const QByteArray& text, bool executable = false)
    {
        ASSERT_TRUE(writeFixture(file, text, executable)) << file.toStdString();
    }
};

// The variable exists for its initialiser, which registers the folders before main() starts the
// tests. GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* folders = ::testing::AddGlobalTestEnvironment(new DesktopFolders);

class DesktopApps : public ::testing::Test {
protected:
    // A store with nothing stored.
    DeskShortcuts& make()
    {
        // The key goes first, because the new store must not find shortcuts from an earlier call
        // within the same test.
        defaults->remove(DeskShortcuts::key);
        // Destroys the old store before the new one is built; plain assignment would have both
        // alive on the same defaults for a moment.
        store.reset();
        store = std::make_unique<DeskShortcuts>(*defaults, &workspace);
        // Takes the place of a message box and records the title, so a failed launch can be
        // checked without a window.
        store->alert = [this](const QString& title, const QString&) { alerts.push_back(title); };
        return *store;
    }

    // Members are destroyed in reverse order, so the defaults and the workspace declared ahead of
    // the store outlive it.
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::workspace::GioWorkspace workspace;
    std::unique_ptr<DeskShortcuts> store;
    QStringList alerts;
};

// Takes the whole id, ".desktop" included.
AppShortcut app(const char* id, const char* name)
{
    return {QString::fromLatin1(id), QString::fromUtf8(name)};
}

TEST_F(DesktopApps, InstalledAppsAreTheMenusEntriesOncePerIdByName)
{
    // Equal names keep the order in which the workspace lists them.
    QStringList listed;
    // GIO gives no order for the two entries called Same, so the order it lists them in now
    // decides which one is expected first.
    for (const auto& found : workspace.applications())
        listed << found.id;
    const bool aFirst = listed.indexOf(QStringLiteral("tallowmere-same-a.desktop"))
        < listed.indexOf(QStringLiteral("tallowmere-same-b.desktop"));
    const AppShortcut sameA = app("tallowmere-same-a.desktop", "Same");
    const AppShortcut sameB = app("tallowmere-same-b.desktop", "Same");
    std::vector<AppShortcut> ours;
    // Doomed is left out of the comparison because the launch test removes its file, and the tests
    // may run in any order.
    for (const auto& found : DeskShortcuts::installedApps(workspace)) {
        if (found.id != QStringLiteral("tallowmere-doomed.desktop"))
            ours.push_back(found);
    }
    // Meins sorts under M by its German name, and "twice" appears once although two folders have
    // it. The hidden, undisplayed, garbage and downloaded entries are missing.
    EXPECT_EQ(ours,
        (std::vector<AppShortcut>{app("tallowmere-app-2.desktop", "App 2"), app("tallowmere-app-10.desktop", "App 10"),
            app("org.tallowmere.Flat.desktop", "Flat"), app("tallowmere-twice.desktop", "Meins"),
            app("tallowmere-recorder.desktop", "Recorder"), aFirst ? sameA : sameB, aFirst ? sameB : sameA,
            app("tallowmere-control.desktop", "Tab\tName"), app("tallowmere-text.desktop", "Text Editor"),
            app("tallowmere-suite-writer.desktop", "Writer")}));
    // The stored name keeps its tab; shownName() puts a space there so that it fits on one line.
    EXPECT_EQ(app("x", "Tab\tName").shownName(), QStringLiteral("Tab Name"));
}

TEST_F(DesktopApps, AChosenFileCountsOnlyBelowTheDataFoldersAndInstalled)
{
    const QString notFound = DeskShortcuts::notFoundMessage;
    // No value in `added` means the file must be refused with the not-found message.
    struct Case {
        QString path;
        std::optional<AppShortcut> added;
    };
    // Paths count by where they lead. "applications/../applications" stays inside the user's
    // folder and is accepted, while "system/applications/../../Downloads" begins like a data
    // folder but ends outside it and is refused.
    const std::vector<Case> cases{
        {DesktopFolders::user() + QStringLiteral("tallowmere-app-2.desktop"), app("tallowmere-app-2.desktop", "App 2")},
        {DesktopFolders::user() + QStringLiteral("tallowmere-suite/writer.desktop"),
            app("tallowmere-suite-writer.desktop", "Writer")},
        // The copy the user's own one hides is still that application, named as the chosen file.
        {DesktopFolders::system() + QStringLiteral("tallowmere-twice.desktop"),
            app("tallowmere-twice.desktop", "System")},
        {DesktopFolders::flatpak() + QStringLiteral("org.tallowmere.Flat.desktop"),
            app("org.tallowmere.Flat.desktop", "Flat")},
        {DesktopFolders::user() + QStringLiteral("../applications/tallowmere-app-10.desktop"),
            app("tallowmere-app-10.desktop", "App 10")},
        {DesktopFolders::path(QStringLiteral("Downloads/tallowmere-app-2.desktop")), std::nullopt},
        {DesktopFolders::system() + QStringLiteral("../../Downloads/tallowmere-app-2.desktop"), std::nullopt},
        {DesktopFolders::user() + QStringLiteral("tallowmere-garbage.desktop"), std::nullopt},
        {DesktopFolders::user() + QStringLiteral("tallowmere-absent.desktop"), std::nullopt},
        {DesktopFolders::bin() + QStringLiteral("recorder"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // A fresh store for each case, so neither items nor a message carry over from the one
        // before.
        DeskShortcuts& s = make();
        s.addFile(c.path, QStringLiteral("work"));
        if (c.added) {
            EXPECT_EQ(s.items(QStringLiteral("work")), std::vector<AppShortcut>{*c.added});
            EXPECT_FALSE(s.message());
        } else {
            EXPECT_TRUE(s.items(QStringLiteral("work")).empty());
            EXPECT_EQ(s.message(), notFound);
        }
    }
    // The chosen file goes through the duplicate rule like any other add.
    DeskShortcuts& s = make();
    s.addFile(DesktopFolders::user() + QStringLiteral("tallowmere-app-2.desktop"), std::nullopt);
    s.addFile(DesktopFolders::user() + QStringLiteral("tallowmere-app-2.desktop"), std::nullopt);
    EXPECT_EQ(s.message(), DeskShortcuts::duplicateMessage);
}

TEST_F(DesktopApps, TheFileDialogIsWindowModalAndAddsWhatTheUserAccepts)
{
    QWidget window;
    window.resize(500, 400);
    window.show();
    DeskShortcuts& s = make();
    s.add(app("tallowmere-app-2.desktop", "App 2"), QStringLiteral("work"));
    // The repeated add leaves a message standing, so the steps below can tell a message that was
    // kept from one that was cleared.
    s.add(app("tallowmere-app-2.desktop", "App 2"), QStringLiteral("work"));
    ASSERT_TRUE(s.message());

    s.choose(QStringLiteral("work"), &window);
    QFileDialog* dialog = s.fileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), &window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->labelText(QFileDialog::Accept), QStringLiteral("Add Shortcut"));
    EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("Desktop entries (*.desktop)")});
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
    // While a dialog is open a second request changes nothing, not even when it names another
    // layout.
    s.choose(std::nullopt, &window);
    EXPECT_EQ(s.fileDialog(), dialog); // one dialog at a time

    // Cancelling changes nothing and keeps the message.
    dialog->reject();
    // The dialog is deleted later, not inside reject(), so the deferred delete has to run before
    // fileDialog() reads as null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(s.fileDialog());
    EXPECT_EQ(s.items(QStringLiteral("work")).size(), 1u);
    EXPECT_EQ(s.message(), DeskShortcuts::duplicateMessage);

    s.choose(QStringLiteral("work"), &window);
    dialog = s.fileDialog();
    ASSERT_TRUE(dialog);
    dialog->selectFile(DesktopFolders::system() + QStringLiteral("tallowmere-text.desktop"));
    // accept() is protected in QFileDialog but public in QDialog, so the call goes through the
    // base class.
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_EQ(s.items(QStringLiteral("work")),
        (std::vector<AppShortcut>{
            app("tallowmere-app-2.desktop", "App 2"), app("tallowmere-text.desktop", "Text Editor")}));
    // A successful add clears the duplicate message that cancelling had kept.
    EXPECT_FALSE(s.message());
}

TEST_F(DesktopApps, LaunchRunsTheEntryAndTellsOfOneRemovedSinceListing)
{
    DeskShortcuts& s = make();
    const auto installed = DeskShortcuts::installedApps(workspace);
    // Both shortcuts come from the installed list, so Doomed really was there when it was listed
    // and disappears only afterwards.
    for (const auto& found : installed) {
        if (found.id == QStringLiteral("tallowmere-recorder.desktop")
            || found.id == QStringLiteral("tallowmere-doomed.desktop"))
            s.add(found, std::nullopt);
    }
    ASSERT_EQ(s.items(std::nullopt).size(), 2u);
    ASSERT_TRUE(QFile::remove(DesktopFolders::user() + QStringLiteral("tallowmere-doomed.desktop")));
    for (const auto& shortcut : s.items(std::nullopt))
        s.launch(shortcut);
    // One alert means that Recorder started without complaint. The shortcut that failed stays in
    // the list, as the next line checks.
    EXPECT_EQ(alerts, QStringList{QStringLiteral("Couldn’t open Doomed")});
    EXPECT_EQ(s.items(std::nullopt).size(), 2u);
    // The script runs as a process of its own, so its file may appear after launch() has returned.
    // The wait gives it up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(DesktopFolders::bin() + QStringLiteral("ran")); }, 10000));
}

TEST_F(DesktopApps, EntriesNameTheirIconsAsThemeNamesOrFiles)
{
    EXPECT_EQ(workspace.applicationIcon(QStringLiteral("tallowmere-recorder.desktop")),
        DesktopFolders::bin() + QStringLiteral("recorder.png"));
    EXPECT_EQ(workspace.applicationIcon(QStringLiteral("tallowmere-app-2.desktop")),
        QStringLiteral("accessories-text-editor"));
    // No value covers both an installed entry without an Icon line and an id that isn't installed.
    EXPECT_EQ(workspace.applicationIcon(QStringLiteral("tallowmere-app-10.desktop")), std::nullopt);
    EXPECT_EQ(workspace.applicationIcon(QStringLiteral("tallowmere-absent.desktop")), std::nullopt);
}

} // namespace
} // namespace test
} // namespace vesk
