// The Shortcuts tab over the notch panel controller on simulated backends: the layout it shows,
// the rows that follow the store, the application sheet and the file dialog after it.
#include "app/settings/ShortcutSettings.h"

#include "app/settings/DeskShortcuts.h"
#include "app/settings/ShortcutPicker.h"
#include "shared/design/ControlButton.h"
#include "shared/design/InkText.h"
#include "shared/design/SymbolButton.h"
#include "tests/notch/LayoutsFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

#include <memory>

namespace vesk::test {
namespace {

// The tab's tests share one panel controller, workspace and executor from the base fixture. Each
// test puts a Host on its stack and hands it to make(); the host's window then owns the tab, so
// the fixture keeps just a QPointer. The helpers read the tab through its child widgets and the
// store through the panel, so both sides of a change can be compared.
class ShortcutTab : public LayoutsFixture {
protected:
    ShortcutTab()
    {
        // The presets are stored here, before make() builds the controller. The layout titled
        // "Deep Work" goes by the id C1 in the tests below.
        storePresets(withDeepWork());
        iconFile = TestEnvironment::current().makeFolder(QStringLiteral("icons")) + QStringLiteral("/editor.png");
        // One flat colour lets Renders recognise the icon by a single pixel.
        QImage icon(24, 24, QImage::Format_ARGB32);
        icon.fill(QColor(220, 40, 40));
        icon.save(iconFile);
        // Seven applications are installed, one more than the six rows at which the Add button
        // turns off. "gone" is left out on purpose, as RowsFollowTheStore needs an id the
        // workspace doesn't know.
        for (const auto& [id, name] : std::vector<std::pair<const char*, const char*>>{{"editor", "Editor"},
                 {"files", "Files"}, {"music", "Music Player"}, {"mail", "Mail"}, {"notes", "Notes"},
                 {"terminal", "Terminal"}, {"camera", "Camera"}})
            workspace.install(QString::fromLatin1(id) + QStringLiteral(".desktop"), QString::fromUtf8(name));
        // Editor alone gets an icon, so Files stands for an installed application without one.
        workspace.setIcon(QStringLiteral("editor.desktop"), iconFile);
    }
    // The window has normally deleted the tab by now. The QPointer is then null, and deleting null
    // does nothing.
    ~ShortcutTab() override { delete tab.data(); }

    // Call this before store(), which goes through the panel made here. Anything the store should
    // find at its start has to be in the defaults before this call.
    ShortcutSettings& make(Host& host)
    {
        auto& controller = makePanel();
        // As a child of the window the tab appears with host.window.show(), so a test can still
        // prepare requests and shortcuts between make() and the first show.
        tab = new ShortcutSettings(controller, workspace, executor, &host.window);
        tab->resize(500, 520);
        host.window.resize(500, 520);
        return *tab;
    }
    DeskShortcuts& store() const { return panel->layouts().shortcuts(); }
    // Appends ".desktop", so app("editor", "Editor") equals the entry installed by the
    // constructor.
    static AppShortcut app(const char* id, const char* name)
    {
        return {QString::fromLatin1(id) + QStringLiteral(".desktop"), QString::fromUtf8(name)};
    }
    // The tab's controls are found by object name; renaming one in the tab means changing it here
    // as well.
    QComboBox& layoutPicker() const { return *tab->findChild<QComboBox*>(QStringLiteral("shortcut-layout")); }
    ControlButton& addButton() const { return *tab->findChild<ControlButton*>(QStringLiteral("shortcut-add")); }
    QLabel& messageLine() const { return *tab->findChild<QLabel*>(QStringLiteral("shortcut-message")); }
    // isVisibleTo() tells whether the hint would show if the tab did, so the answer doesn't depend
    // on the window being on screen.
    bool hintShown() const { return tab->findChild<InkText*>()->isVisibleTo(tab.data()); }
    // Returns just the rows in use, top to bottom. The tab keeps emptied rows as hidden children,
    // and findChildren() returns those too.
    std::vector<ShortcutRow*> rows() const
    {
        std::vector<ShortcutRow*> shown;
        for (auto* row : tab->findChildren<ShortcutRow*>()) {
            if (row->isVisibleTo(tab.data()))
                shown.push_back(row);
        }
        // findChildren() follows the object tree, not the screen, so the order the user sees comes
        // from the y position.
        std::ranges::sort(shown, [](auto* a, auto* b) { return a->y() < b->y(); });
        return shown;
    }
    QStringList rowNames() const
    {
        QStringList names;
        for (auto* row : rows())
            names << row->shortcut().name;
        return names;
    }

    QString iconFile;
    QPointer<ShortcutSettings> tab; // owned by the host's window
};

TEST_F(ShortcutTab, HonoursALayoutRequestOnceAlsoWhileOnScreen)
{
    Host host;
    ShortcutSettings& t = make(host);
    // Written before the first show, the request has to survive until the tab appears.
    panel->setShortcutSettingsScene(QStringLiteral("work"));
    host.window.show();
    EXPECT_EQ(t.shownLayout(), QStringLiteral("work"));
    EXPECT_EQ(layoutPicker().currentText(), QStringLiteral("Work"));
    // Taking a request clears it. If it stayed, the next show would jump back to Work instead of
    // the layout in use.
    EXPECT_FALSE(panel->shortcutSettingsScene());

    // Leaving the tab and coming back shows the layout in use.
    t.hide();
    t.show();
    // No preset is selected yet, so the layout in use is the manual one, which is written as
    // nullopt.
    EXPECT_EQ(t.shownLayout(), std::nullopt);
    EXPECT_EQ(layoutPicker().currentText(), QStringLiteral("Manual Layout"));
    panel->layouts().selectPreset(QStringLiteral("laptop"));
    t.hide();
    t.show();
    EXPECT_EQ(t.shownLayout(), QStringLiteral("laptop"));

    // A request while the tab shows is taken at once.
    panel->setShortcutSettingsScene(QStringLiteral("C1"));
    EXPECT_EQ(t.shownLayout(), QStringLiteral("C1"));
    EXPECT_EQ(layoutPicker().currentText(), QStringLiteral("Deep Work"));
    EXPECT_FALSE(panel->shortcutSettingsScene());

    // One written while it is hidden waits for it.
    t.hide();
    panel->setShortcutSettingsScene(QStringLiteral("music"));
    // A hidden tab neither changes its layout nor uses up the request; both happen on the next
    // show.
    EXPECT_EQ(t.shownLayout(), QStringLiteral("C1"));
    EXPECT_EQ(panel->shortcutSettingsScene(), QStringLiteral("music"));
    t.show();
    EXPECT_EQ(t.shownLayout(), QStringLiteral("music"));
}

TEST_F(ShortcutTab, ThePickerListsTheManualLayoutThenThePresetsAndOnlyChangesWhatShows)
{
    Host host;
    ShortcutSettings& t = make(host);
    // Gives C1 one row, so the pick below changes the rows as well as the title.
    store().add(app("editor", "Editor"), QStringLiteral("C1"));
    host.window.show();
    QStringList entries;
    for (int i = 0; i < layoutPicker().count(); ++i)
        entries << layoutPicker().itemText(i);
    EXPECT_EQ(entries,
        (QStringList{QStringLiteral("Manual Layout"), QStringLiteral("Music"), QStringLiteral("Work"),
            QStringLiteral("Laptop"), QStringLiteral("Deep Work")}));
    EXPECT_EQ(layoutPicker().accessibleName(), QStringLiteral("Notch layout"));

    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the signal
    // is sent by hand. Counting from 0 for the manual layout, index 4 is Deep Work.
    layoutPicker().setCurrentIndex(4);
    emit layoutPicker().activated(4);
    EXPECT_EQ(t.shownLayout(), QStringLiteral("C1"));
    EXPECT_EQ(rowNames(), QStringList{QStringLiteral("Editor")});
    EXPECT_EQ(panel->layouts().presets().selectedID, std::nullopt); // the notch keeps its layout

    // A layout saved meanwhile joins the end of the list.
    panel->layouts().savePreset(QStringLiteral("Evening"));
    EXPECT_EQ(layoutPicker().count(), 6);
    EXPECT_EQ(layoutPicker().itemText(5), QStringLiteral("Evening"));
    // Filling the list again must not lose the entry the user picked.
    EXPECT_EQ(layoutPicker().currentText(), QStringLiteral("Deep Work"));
}

TEST_F(ShortcutTab, RowsFollowTheStore)
{
    Host host;
    ShortcutSettings& t = make(host);
    host.window.show();
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(addButton().isEnabled());

    // The store takes a shortcut by id and name without asking whether it is installed, so the
    // uninstalled "gone" gets a row like the others.
    store().add(app("editor", "Editor"), std::nullopt);
    store().add(app("gone", "Gone <b>App</b>"), std::nullopt);
    store().add(app("files", "Files"), std::nullopt);
    EXPECT_FALSE(hintShown());
    EXPECT_EQ(rowNames(),
        (QStringList{QStringLiteral("Editor"), QStringLiteral("Gone <b>App</b>"), QStringLiteral("Files")}));
    // The icon of an installed application that names one; none for one no longer installed.
    EXPECT_TRUE(rows()[0]->hasIcon());
    EXPECT_FALSE(rows()[1]->hasIcon());
    EXPECT_FALSE(rows()[2]->hasIcon());
    EXPECT_EQ(rows()[1]->removeButton().accessibleName(), QStringLiteral("Remove Gone <b>App</b>"));
    // A name with markup reads as it is written.
    int plain = 0;
    // Exactly one label may carry the name, and it must be plain text. With Qt's automatic format
    // the <b> would turn into bold type and vanish from the name.
    for (const auto* label : rows()[1]->findChildren<QLabel*>())
        plain += label->text() == QStringLiteral("Gone <b>App</b>") && label->textFormat() == Qt::PlainText;
    EXPECT_EQ(plain, 1);

    // Three more on top of Editor, Gone and Files make six, the count at which Add turns off.
    // Removing one brings it back.
    for (const char* id : {"mail", "notes", "terminal"})
        store().add(app(id, id), std::nullopt);
    EXPECT_EQ(rows().size(), 6u);
    EXPECT_FALSE(addButton().isEnabled());
    // Row 1 is the uninstalled application; removing it must work without the workspace knowing
    // it.
    QTest::mouseClick(&rows()[1]->removeButton(), Qt::LeftButton);
    EXPECT_EQ(rows().size(), 5u);
    EXPECT_TRUE(addButton().isEnabled());
    EXPECT_EQ(store().items(std::nullopt).size(), 5u);

    // The message shows until the next successful change.
    EXPECT_FALSE(messageLine().isVisibleTo(&t));
    // Files is still in the list, so this add is refused as a duplicate and the list stays as it
    // was.
    store().add(app("files", "Files"), std::nullopt);
    EXPECT_TRUE(messageLine().isVisibleTo(&t));
    EXPECT_EQ(messageLine().text(), DeskShortcuts::duplicateMessage);
    QTest::mouseClick(&rows()[0]->removeButton(), Qt::LeftButton);
    EXPECT_FALSE(messageLine().isVisibleTo(&t));

    // rows() is asked again on every round because each click changes which rows are in use.
    while (!rows().empty())
        QTest::mouseClick(&rows().back()->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(hintShown());
    EXPECT_TRUE(store().items(std::nullopt).empty());

    // Rows are kept and filled again, never made anew.
    const auto made = t.findChildren<ShortcutRow*>().size();
    store().add(app("camera", "Camera"), std::nullopt);
    EXPECT_EQ(t.findChildren<ShortcutRow*>().size(), made);
}

TEST_F(ShortcutTab, ALongerStoredListShowsWhole)
{
    std::vector<AppShortcut> eight;
    for (int i = 0; i < 8; ++i)
        eight.push_back({QStringLiteral("a%1.desktop").arg(i), QStringLiteral("App %1").arg(i)});
    // Written straight into the defaults, past the limit that add() keeps, under "manual", the
    // group of the manual layout. All eight rows must show, and Add stays off because eight is
    // above six.
    defaults->setData(DeskShortcuts::key, encode(AppShortcutGroups{{QStringLiteral("manual"), eight}}));
    Host host;
    make(host);
    host.window.show();
    EXPECT_EQ(rows().size(), 8u);
    EXPECT_FALSE(addButton().isEnabled());
}

TEST_F(ShortcutTab, TheSheetAddsAPickAndBrowsingOpensTheFileDialogOnceItHasGone)
{
    Host host;
    ShortcutSettings& t = make(host);
    // Editor is already in Work, so its row in the sheet must come up disabled.
    store().add(app("editor", "Editor"), QStringLiteral("work"));
    panel->setShortcutSettingsScene(QStringLiteral("work"));
    host.window.show();

    QTest::mouseClick(&addButton(), Qt::LeftButton);
    QPointer<ShortcutPicker> picker = t.picker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->isVisible());
    EXPECT_EQ(picker->windowModality(), Qt::WindowModal);
    // The sheet loads its applications through the executor, so there are no rows to find until
    // the work has run.
    executor.drain();
    auto* had = picker->findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-editor.desktop"));
    auto* files = picker->findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-files.desktop"));
    ASSERT_TRUE(had && files);
    EXPECT_FALSE(had->isEnabled());
    QTest::mouseClick(files, Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    EXPECT_EQ(rowNames(), (QStringList{QStringLiteral("Editor"), QStringLiteral("Files")}));
    EXPECT_EQ(store().items(QStringLiteral("work")).back(), app("files", "Files"));
    // The closed sheet is deleted with deleteLater(), and no event loop runs here to carry that
    // out. Sending the deferred deletes by hand turns the QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(picker);

    // Each presentation is a new sheet that loads anew.
    t.presentPicker();
    picker = t.picker();
    ASSERT_TRUE(picker);
    // One pending task shows that the second sheet loads its own list and doesn't reuse the first
    // one's.
    EXPECT_EQ(executor.pending(), 1u);
    executor.drain();
    QTest::mouseClick(picker->findChild<ControlButton*>(QStringLiteral("shortcut-browse")), Qt::LeftButton);
    EXPECT_FALSE(picker->isVisible());
    // Browsing closes the sheet at once but opens the dialog in a later turn, so the two
    // window-modal windows never overlap.
    EXPECT_FALSE(store().fileDialog());
    // The dialog takes the layout shown when it opens, a turn later.
    t.showLayout(QStringLiteral("laptop"));
    // Laptop was chosen after the click on Browse but before this turn, so the dialog must add to
    // Laptop and not to Work.
    executor.turn();
    QFileDialog* dialog = store().fileDialog();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->window()->parentWidget(), &host.window);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    // Emitting the signal stands for the user accepting a file.
    emit dialog->fileSelected(QStringLiteral("/usr/share/applications/camera.desktop"));
    EXPECT_EQ(store().items(QStringLiteral("laptop")), std::vector<AppShortcut>{app("camera", "Camera")});
    // Work still holds Editor and Files, so nothing was added to the layout that showed when
    // Browse was clicked.
    EXPECT_EQ(store().items(QStringLiteral("work")).size(), 2u);
    // Something the workspace does not know shows the store's message.
    emit dialog->fileSelected(QStringLiteral("/home/user/Downloads/camera.desktop"));
    EXPECT_EQ(messageLine().text(), DeskShortcuts::notFoundMessage);
    // Closes the dialog, which emitting fileSelected() does not do.
    dialog->reject();
}

TEST_F(ShortcutTab, Renders)
{
    const std::vector<AppShortcut> six{app("editor", "Editor"), app("files", "Files"), app("music", "Music Player"),
        app("mail", "Mail"), app("notes", "Notes"), app("terminal", "Terminal")};
    // Two finishes by two schemes make four rounds, each with its own images, such as
    // "shortcut-settings-empty-graphite-dark".
    for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            SCOPED_TRACE(int(scheme));
            const QString suffix = QStringLiteral("-%1-%2").arg(QString::fromLatin1(rawValue(finish).data()),
                scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            // Empties the store left by the round before. This comes ahead of make(), so the new
            // controller starts with no shortcuts.
            defaults->remove(DeskShortcuts::key);
            Host host(finish, scheme);
            ShortcutSettings& t = make(host);
            host.window.show();
            const QImage empty = render(t, QStringLiteral("shortcut-settings-empty") + suffix);
            // A point near the corner lies clear of the controls and shows the bare background.
            EXPECT_LE(distance(pixel(empty, 3, 3), Finish::base(scheme)), 2);
            // The hint's symbol in the secondary ink.
            const auto* hint = t.findChild<InkText*>();
            // The symbol stands at the left of the hint, so a square with the hint's height as its
            // side covers it.
            const QRect hintBox(hint->mapTo(&t, QPoint(0, 0)), QSize(hint->height(), hint->height()));
            // Edges are blended with the background, so the check counts pixels close to the ink
            // and asks for a few, not for an exact shape.
            int secondary = 0;
            for (int y = hintBox.top(); y <= hintBox.bottom(); ++y)
                for (int x = hintBox.left(); x <= hintBox.right(); ++x)
                    secondary += distance(pixel(empty, x, y), Finish::secondary(scheme)) < 40;
            EXPECT_GT(secondary, 4);

            for (std::size_t i = 0; i < 3; ++i)
                store().add(six[i], std::nullopt);
            const QImage three = render(t, QStringLiteral("shortcut-settings-three") + suffix);
            // The first row's icon shows at 24 by 24.
            const QPoint icon = rows()[0]->mapTo(&t, QPoint(12, rows()[0]->height() / 2));
            EXPECT_LE(distance(pixel(three, icon.x(), icon.y()), QColor(220, 40, 40)), 8);
            for (std::size_t i = 3; i < 6; ++i)
                store().add(six[i], std::nullopt);
            render(t, QStringLiteral("shortcut-settings-six") + suffix);
            // Editor is already listed, so this add is refused and leaves a message to render.
            store().add(six[0], std::nullopt);
            render(t, QStringLiteral("shortcut-settings-message") + suffix);
            EXPECT_TRUE(messageLine().isVisibleTo(&t));
            // Deleting the tab takes it out of its window's children, so the window won't delete
            // it again, and the QPointer is null before the next round.
            delete tab.data();
        }
    }
}

} // namespace
} // namespace vesk::test
