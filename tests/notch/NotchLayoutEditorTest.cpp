/*
 * Drives the layout editor as a user would, through its buttons, menu and name field, and checks
 * the result both in the widgets and in the layouts the panel holds. A test stores presets, opens
 * an editor on a new panel, acts, and then calls settleView, because an action only asks for a
 * rebuild and the widgets change when events run. A rebuild replaces widgets, so the tests look
 * them up again by object name or label after each one instead of keeping pointers. Layout C1 is
 * Deep Work and C2 is Studio throughout.
 */
#include "app/notch/NotchLayoutEditor.h"

#include "shared/design/Finish.h"

#include "tests/notch/LayoutsFixture.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace vesk::test {
namespace {

// Holds the editor beside the inherited panel. Members of a derived class are destroyed before
// those of its base, so the editor goes before the fixture beneath it.
class Editor : public LayoutsFixture {
protected:
    // Presets must be stored before makePanel, since the panel reads them as it is made. A test
    // may call this again to start over; the earlier editor and every widget found in it are then
    // gone.
    NotchLayoutEditor& open(const NotchPresets& presets)
    {
        storePresets(presets);
        makePanel();
        editor = std::make_unique<NotchLayoutEditor>(panel->layouts(), clock, executor);
        editor->resize(440, 366);
        editor->show();
        settle();
        return *editor;
    }

    // Runs the rebuild an action asked for.
    void settleView()
    {
        // Queued work has to be delivered first, so that settle sees what the rebuild started.
        QCoreApplication::processEvents();
        settle();
    }

    // Searches the whole tree below the editor by object name and gives null when nothing matches.
    // Unlike button, it also finds hidden widgets, so a null result shows that the widget does not
    // exist.
    template <typename T>
    T* find(const QString& name) const
    {
        return editor->findChild<T*>(name);
    }

    // Finds a button by what the user reads or hears, its text or its accessible name. Asking for
    // visibility relative to the editor passes over buttons hidden inside it, whether or not the
    // editor itself is on screen. The first match wins, and null means none is offered.
    QAbstractButton* button(const QString& accessibleName) const
    {
        for (auto* candidate : editor->findChildren<QAbstractButton*>()) {
            if (candidate->isVisibleTo(editor.get())
                && (candidate->accessibleName() == accessibleName || candidate->text() == accessibleName))
                return candidate;
        }
        return nullptr;
    }

    // The menu belongs to the picker, so fetch it again after a rebuild instead of keeping it.
    QMenu* layoutMenu() const
    {
        auto* picker = find<QToolButton>(QStringLiteral("notch-preset-picker"));
        return picker ? picker->menu() : nullptr;
    }

    // Looks at one level of the menu only. Submenus are reached by calling it again on the found
    // item's own menu.
    static QAction* action(const QMenu& menu, const QString& text)
    {
        for (auto* item : menu.actions()) {
            if (item->text() == text)
                return item;
        }
        return nullptr;
    }

    // Needs the save button to be visible; the name field exists only once settleView has run.
    void startNaming()
    {
        button(QStringLiteral("Save layout…"))->click();
        settleView();
    }
    // Replaces the field's whole text, so cases in a loop do not build on each other. It sends key
    // events because QLineEdit reports textEdited for a user's edits but not for setText. A failed
    // assertion here leaves only this helper, not the test that called it.
    void type(const QString& text)
    {
        auto* field = find<QLineEdit>(QStringLiteral("notch-preset-name"));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // Key by key, as typing does; QTest's own typing takes ASCII only.
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
        }
    }
    // Valid only while a name is being entered, as the confirm button is used without a null
    // check.
    bool saveEnabled() const { return find<QAbstractButton>(QStringLiteral("notch-confirm-preset"))->isEnabled(); }

    // Studio is appended after Deep Work, so custom.front() is C1 and custom.back() is C2 in the
    // tests below.
    static NotchPresets twoCustom()
    {
        auto presets = withDeepWork();
        presets.custom.push_back({QStringLiteral("C2"), QStringLiteral("Studio"), {Module::music}});
        return presets;
    }

    std::unique_ptr<NotchLayoutEditor> editor;
};

// The list shows the layout's modules in their own order, then the remaining panel modules in the
// order of panelModules. Every module can be toggled, but only those in the layout can be moved.
TEST_F(Editor, RowsListTheLayoutThenTheRestWithTheirButtons)
{
    struct Case {
        const char* name;
        std::vector<Module> layout;
    };
    for (const auto& c : {Case{"empty", {}}, Case{"one module", {Module::weather}},
             Case{"three modules", {Module::music, Module::audio, Module::gpu}}}) {
        SCOPED_TRACE(c.name);
        open(NotchPresets(PanelLayout(c.layout)));
        std::vector<Module> listed;
        for (auto* row : editor->findChildren<QWidget*>()) {
            // The prefix is ten characters long, so mid(10) leaves the module's raw text:
            // "notch-row-music" gives "music".
            if (row->objectName().startsWith(QLatin1String("notch-row-")))
                listed.push_back(*fromRawText<Module>(row->objectName().mid(10)));
        }
        auto expected = c.layout;
        for (const Module module : modules::panelModules) {
            if (std::ranges::find(c.layout, module) == c.layout.end())
                expected.push_back(module);
        }
        EXPECT_EQ(listed, expected);
        const int count = static_cast<int>(c.layout.size());
        for (const Module module : modules::panelModules) {
            const auto at = std::ranges::find(c.layout, module);
            const bool in = at != c.layout.end();
            const QString title = panelTitle(module);
            auto* toggle = find<QAbstractButton>(QStringLiteral("notch-toggle-") + rawText(module));
            ASSERT_NE(toggle, nullptr);
            EXPECT_EQ(toggle->accessibleName(), (in ? QStringLiteral("Remove ") : QStringLiteral("Add ")) + title);
            auto* earlier = button(QStringLiteral("Move ") + title + QStringLiteral(" earlier"));
            auto* later = button(QStringLiteral("Move ") + title + QStringLiteral(" later"));
            // button returns null when no such button is visible, so comparing with null checks
            // that modules outside the layout offer no moves.
            EXPECT_EQ(earlier != nullptr, in);
            EXPECT_EQ(later != nullptr, in);
            if (in) {
                const int position = static_cast<int>(at - c.layout.begin());
                // The ends cannot move outwards. With music, audio and gpu, music at 0 cannot go
                // earlier, gpu at 2 cannot go later, and audio can do both; a single module can do
                // neither.
                EXPECT_EQ(earlier->isEnabled(), position != 0);
                EXPECT_EQ(later->isEnabled(), position != count - 1);
            }
        }
    }
    // The editor still shows the last case, whose layout holds music.
    const QImage image = editor->grab().toImage();
    image.save(renderPath(QStringLiteral("notch-layout-editor")));
    // Each row stands on the base grey; the editor's own ground shows between rows.
    auto* row = find<QWidget>(QStringLiteral("notch-row-music"));
    // A point three pixels in from the row's left edge, at half its height. The grabbed image
    // counts device pixels, so the point is scaled by the image's ratio before the pixel is read.
    const QPoint inside = row->mapTo(editor.get(), QPoint(3, row->height() / 2));
    EXPECT_EQ(image.pixel(inside * image.devicePixelRatio()), Finish::base(ColorScheme::light).rgb());
}

// Traces one layout through three presses: music, audio becomes audio, music; adding gpu appends
// it at the end; removing audio leaves music, gpu. Each press is settled first, because the next
// one needs the rebuilt buttons.
TEST_F(Editor, RowButtonsChangeTheLayoutInUse)
{
    open(NotchPresets(PanelLayout({Module::music, Module::audio})));
    button(QStringLiteral("Move ") + panelTitle(Module::audio) + QStringLiteral(" earlier"))->click();
    settleView();
    EXPECT_EQ(panel->layouts().layout().modules(), (std::vector{Module::audio, Module::music}));
    find<QAbstractButton>(QStringLiteral("notch-toggle-gpu"))->click();
    settleView();
    find<QAbstractButton>(QStringLiteral("notch-toggle-audio"))->click();
    settleView();
    EXPECT_EQ(panel->layouts().layout().modules(), (std::vector{Module::music, Module::gpu}));
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("notch-toggle-gpu"))->accessibleName(),
        QStringLiteral("Remove ") + panelTitle(Module::gpu));
}

TEST_F(Editor, AddingARowLeavesTheListWhereItWasUnderThePointer)
{
    open(NotchPresets(PanelLayout({Module::music, Module::audio})));
    auto* rows = find<QScrollArea>(QStringLiteral("notch-editor-rows"));
    ASSERT_NE(rows, nullptr);
    QScrollBar* bar = rows->verticalScrollBar();
    // Without room to scroll, the position compared below would be zero before and after, and the
    // test would prove nothing.
    ASSERT_GT(bar->maximum(), 0) << "the list scrolls";
    bar->setValue(bar->maximum());
    settleView();
    // The last row's button, where the pointer rests to press it.
    const Module last = modules::panelModules.back();
    auto* toggle = find<QAbstractButton>(QStringLiteral("notch-toggle-") + rawText(last));
    // Taken in viewport coordinates before the click, because the rebuild replaces the button
    // while the pointer stays where it is on screen.
    const QPoint pointer = toggle->mapTo(rows->viewport(), toggle->rect().center());
    const int scrolled = bar->value();
    toggle->click();
    settleView();
    // The scroll area is looked up again, as the rebuild may have replaced it along with its bar.
    rows = find<QScrollArea>(QStringLiteral("notch-editor-rows"));
    EXPECT_EQ(rows->verticalScrollBar()->value(), scrolled) << "the list does not jump";
    // What lies under the pointer now adds a module: no "–" of another row waits there.
    const QWidget* under = rows->viewport()->childAt(pointer);
    // childAt gives the deepest widget, which may lie inside a button, so climb until a button is
    // met or the parents run out.
    while (under && !qobject_cast<const QAbstractButton*>(under))
        under = under->parentWidget();
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(static_cast<const QAbstractButton*>(under)->accessibleName().startsWith(QStringLiteral("Add ")))
        << static_cast<const QAbstractButton*>(under)->accessibleName().toStdString();
}

// Names are compared without regard to case, accents or extra spaces, and against the built-in and
// manual names as well as the custom ones. So "wórk" clashes with Work and "Deep  Work" with Deep
// Work, while "Deep Work 2" is free. A blank name is refused too.
TEST_F(Editor, SaveFollowsTheNameAsItIsTyped)
{
    struct Case {
        const char* typed;
        bool allowed;
    };
    open(twoCustom());
    startNaming();
    for (const auto& c : {Case{"deep work", false}, Case{"Deep  Work", false}, Case{"wórk", false},
             Case{"MANUAL layout", false}, Case{"   ", false}, Case{"", false}, Case{"  Evening   Desk ", true},
             Case{"Deep Work 2", true}, Case{"Laptöp", false}}) {
        SCOPED_TRACE(c.typed);
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(saveEnabled(), c.allowed);
    }
    type(QStringLiteral("studio"));
    // Return is a second way to save, past the disabled button, so it must refuse a taken name
    // itself. Nothing is added and the naming stays open for another try.
    QTest::keyClick(find<QLineEdit>(QStringLiteral("notch-preset-name")), Qt::Key_Return);
    settleView();
    EXPECT_EQ(panel->layouts().presets().custom.size(), 2u);
    EXPECT_NE(editor->nameEdit(), std::nullopt);

    type(QStringLiteral("  Evening   Desk "));
    QTest::keyClick(find<QLineEdit>(QStringLiteral("notch-preset-name")), Qt::Key_Return);
    settleView();
    ASSERT_EQ(panel->layouts().presets().custom.size(), 3u);
    // The saved name is trimmed and its inner runs of spaces become one. The new layout goes to
    // the end of the list and is selected, which the picker's text shows.
    EXPECT_EQ(panel->layouts().presets().custom.back().name, QStringLiteral("Evening Desk"));
    EXPECT_EQ(editor->nameEdit(), std::nullopt);
    EXPECT_EQ(find<QToolButton>(QStringLiteral("notch-preset-picker"))->text(), QStringLiteral("Evening Desk"));
}

// A layout does not clash with itself, so Deep Work may become DEEP WORK, while Studio, held by
// another layout, is refused. The id stays C1, so whatever refers to the layout by id still finds
// it.
TEST_F(Editor, RenamingAllowsTheLayoutsOwnNameInOtherCase)
{
    open(twoCustom());
    auto* manage = action(*layoutMenu(), QStringLiteral("Manage layouts"));
    ASSERT_NE(manage, nullptr);
    action(*action(*manage->menu(), QStringLiteral("Deep Work"))->menu(), QStringLiteral("Rename…"))->trigger();
    settleView();
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("notch-preset-name"))->text(), QStringLiteral("Deep Work"));
    type(QStringLiteral("Studio"));
    EXPECT_FALSE(saveEnabled());
    type(QStringLiteral("DEEP WORK"));
    EXPECT_TRUE(saveEnabled());
    find<QAbstractButton>(QStringLiteral("notch-confirm-preset"))->click();
    settleView();
    EXPECT_EQ(panel->layouts().presets().custom.front().name, QStringLiteral("DEEP WORK"));
    EXPECT_EQ(panel->layouts().presets().custom.front().id, QStringLiteral("C1"));
}

TEST_F(Editor, CancelKeepsTheTextButEachStartBeginsAfresh)
{
    open(twoCustom());
    startNaming();
    type(QStringLiteral("Half typed"));
    button(QStringLiteral("Cancel"))->click();
    settleView();
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("notch-preset-name")), nullptr);
    // Cancelling removes the field but not the text kept by the editor; it is the next start that
    // clears it.
    EXPECT_EQ(editor->presetName(), QStringLiteral("Half typed"));
    startNaming();
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("notch-preset-name"))->text(), QString());
}

TEST_F(Editor, TheLayoutMenuOffersManagingOnlyCustomLayouts)
{
    // With no custom layouts there is nothing to manage, so the submenu is absent rather than
    // empty. Nothing is selected either, which checks the manual layout's item.
    open(NotchPresets());
    auto* menu = layoutMenu();
    EXPECT_EQ(find<QToolButton>(QStringLiteral("notch-preset-picker"))->text(), QStringLiteral("Manual Layout"));
    EXPECT_EQ(action(*menu, QStringLiteral("Manage layouts")), nullptr);
    EXPECT_TRUE(action(*menu, QStringLiteral("Manual Layout"))->isChecked());
    action(*menu, QStringLiteral("Work"))->trigger();
    settleView();
    EXPECT_EQ(panel->layouts().presets().selectedID, QStringLiteral("work"));
    EXPECT_EQ(find<QToolButton>(QStringLiteral("notch-preset-picker"))->text(), QStringLiteral("Work"));

    // Deep Work holds the instruments, the manual layout in use; Studio holds music alone.
    open(twoCustom());
    auto* manage = action(*layoutMenu(), QStringLiteral("Manage layouts"));
    ASSERT_NE(manage, nullptr);
    QStringList names;
    for (auto* item : manage->menu()->actions())
        names << item->text();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Deep Work"), QStringLiteral("Studio")}));
    // Works from the submenu found above, so it may be used only until the next rebuild.
    auto updateOf = [&](const QString& name) {
        return action(*action(*manage->menu(), name)->menu(), QStringLiteral("Update from Current Layout"));
    };
    // Updating is offered only where it would change the modules: Deep Work already equals the
    // current layout, Studio does not.
    EXPECT_FALSE(updateOf(QStringLiteral("Deep Work"))->isEnabled());
    EXPECT_TRUE(updateOf(QStringLiteral("Studio"))->isEnabled());
    updateOf(QStringLiteral("Studio"))->trigger();
    settleView();
    // The update writes the current modules into Studio and also selects it.
    EXPECT_EQ(panel->layouts().presets().selectedID, QStringLiteral("C2"));
    EXPECT_EQ(panel->layouts().presets().custom.back().modules, withDeepWork().manual);
}

// Naming and the delete question share the editor one at a time: starting either one dismisses the
// other. Nothing is removed until Delete is pressed.
TEST_F(Editor, DeletingAsksFirstAndNamingWinsOverIt)
{
    open(twoCustom());
    // Walks the menus afresh on each call, since every settleView in between may have replaced
    // them.
    auto deleteItem = [&] {
        auto* manage = action(*layoutMenu(), QStringLiteral("Manage layouts"));
        return action(*action(*manage->menu(), QStringLiteral("Studio"))->menu(), QStringLiteral("Delete…"));
    };
    deleteItem()->trigger();
    settleView();
    EXPECT_EQ(find<QLabel>(QStringLiteral("notch-delete-question"))->text(), QStringLiteral("Delete Studio?"));
    button(QStringLiteral("Cancel"))->click();
    settleView();
    EXPECT_EQ(find<QLabel>(QStringLiteral("notch-delete-question")), nullptr);
    EXPECT_EQ(panel->layouts().presets().custom.size(), 2u);

    deleteItem()->trigger();
    settleView();
    startNaming();
    EXPECT_EQ(find<QLabel>(QStringLiteral("notch-delete-question")), nullptr);
    // The pending removal is dropped along with its label, so no later press can confirm it.
    EXPECT_EQ(editor->presetToRemove(), std::nullopt);

    // Now the other way round: naming is open, and asking to delete takes its place.
    deleteItem()->trigger();
    settleView();
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("notch-preset-name")), nullptr);
    button(QStringLiteral("Delete"))->click();
    settleView();
    ASSERT_EQ(panel->layouts().presets().custom.size(), 1u);
    EXPECT_EQ(panel->layouts().presets().custom.front().id, QStringLiteral("C1"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("notch-delete-question")), nullptr);
}

// While hidden, the editor puts off rebuilding, however often the layouts change; showing it
// catches up at once.
TEST_F(Editor, HiddenItKeepsItsRowsAndShowsTheLayoutsAsTheyStandWhenShownAgain)
{
    auto presets = twoCustom();
    presets.manual = {Module::music, Module::audio};
    open(presets);
    startNaming();
    ASSERT_NE(find<QLineEdit>(QStringLiteral("notch-preset-name")), nullptr);
    // A QPointer turns null when its widget is destroyed, which tells a rebuilt row from one that
    // was kept.
    const QPointer<QWidget> before = find<QWidget>(QStringLiteral("notch-row-music"));

    // As editing ends and a starter desk switches the layout while the panel is shut.
    editor->hide();
    editor->reset();
    panel->layouts().selectPreset(QStringLiteral("C1"));
    settleView();
    EXPECT_FALSE(before.isNull());

    editor->show();
    // No settleView comes between show and this check: the rebuild has to finish within show, so
    // that the old rows are not seen first.
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(find<QToolButton>(QStringLiteral("notch-preset-picker"))->text(), QStringLiteral("Deep Work"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("notch-preset-name")), nullptr);
    std::vector<Module> listed;
    for (auto* row : editor->findChildren<QWidget*>())
        if (row->objectName().startsWith(QLatin1String("notch-row-")))
            listed.push_back(*fromRawText<Module>(row->objectName().mid(10)));
    // Deep Work holds the instruments, so they lead the list and the other panel modules follow.
    std::vector<Module> expected(modules::instruments.begin(), modules::instruments.end());
    for (const Module module : modules::panelModules)
        if (std::ranges::find(expected, module) == expected.end())
            expected.push_back(module);
    EXPECT_EQ(listed, expected);
    auto* first = find<QAbstractButton>(QStringLiteral("notch-toggle-") + rawText(expected.front()));
    ASSERT_NE(first, nullptr);
    // Qt leaves a child hidden when it is added to a parent already visible, so rows made while
    // showing are checked for being visible as well as present.
    EXPECT_TRUE(first->isVisibleTo(editor.get()));
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Remove ") + panelTitle(expected.front()));

    // Shown, it follows each change again.
    panel->layouts().selectPreset(QStringLiteral("C2"));
    settleView();
    EXPECT_EQ(find<QToolButton>(QStringLiteral("notch-preset-picker"))->text(), QStringLiteral("Studio"));
}

} // namespace
} // namespace vesk::test
