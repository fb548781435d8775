// The open panel's surface: the body choice, radii and paddings, the title, the tiles each module
// gets, the instrument tiles and sound controls on simulated readings, the backdrop keys, and
// renders of the open panel.
#include "app/desktop-music/DesktopMusicController.h"
#include "app/music/RecordHandle.h"
#include "app/notch/MusicAndSound.h"
#include "app/notch/NotchLayoutEditor.h"
#include "app/notch/PanelInstrumentTiles.h"
#include "app/notch/QuickPanelMetrics.h"
#include "app/notch/QuickPanelSurface.h"
#include "app/settings/DeskShortcuts.h"
#include "app/notch/SoundControls.h"
#include "app/panel/CalendarTile.h"
#include "app/panel/DaysLeftTile.h"
#include "app/panel/MonthTile.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "app/panel/MusicArtworkView.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PanelServices.h"
#include "app/notch/NotchCommands.h"
#include "app/tools/camera/CameraMirror.h"
#include "app/tools/pocket/DeskPocket.h"
#include "app/tools/pocket/PocketView.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Dial.h"
#include "shared/design/Finish.h"
#include "shared/design/ViewEnvironment.h"

#include "shared/design/FittedLabel.h"
#include "shared/AtomicFile.h"
#include "tests/notch/PanelFixture.h"
#include "tests/support/TestEnvironment.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/support/MenuRows.h"

#include <QAccessible>
#include <QGraphicsEffect>
#include <QMenu>
#include <QApplication>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QElapsedTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTest>

#include <cstring>

using namespace vesk;
using vesk::test::PanelFixture;
using Body = QuickPanelSurface::Body;
using Frame = QuickPanelSurface::Frame;

namespace {

// Takes the list by value and moves it on, so a table row can hand over its modules and keep their
// order, which decides which tile comes first.
PanelLayout layoutOf(std::vector<Module> modules)
{
    return PanelLayout(std::move(modules));
}

// The named view of `view` while it shows there.
template <typename T = QWidget>
T* shown(const QWidget& view, const QString& name)
{
    // A name can belong to several views at once, so the search goes on past hidden ones.
    // isVisibleTo asks whether the view would show if `view` itself were shown, so this works
    // while the panel window is shut. Null means either no view of that name or hidden ones alone.
    for (T* found : view.findChildren<T*>(name))
        if (found->isVisibleTo(&view))
            return found;
    return nullptr;
}

// Collects the labels' texts in findChildren order. isHidden looks at the label's own flag and not
// at its ancestors, so a label inside a hidden parent still counts.
QStringList texts(const QWidget& view)
{
    QStringList out;
    for (const FittedLabel* text : view.findChildren<FittedLabel*>())
        if (!text->isHidden())
            out << text->text();
    return out;
}

// An internal battery that is discharging. Its maximum capacity is 100, so the current capacity is
// the percentage itself: battery(80) is 80 of 100 and shows as 80%.
platform::power::Description battery(int percent)
{
    using namespace platform::power;
    return {{key::transportType, internalTransport}, {key::currentCapacity, percent}, {key::maxCapacity, 100},
        {key::isCharging, false}, {key::powerSourceState, batteryPower}};
}

} // namespace

// The rows set several conditions at once to pin down the order of choice: editor before pocket,
// pocket before the music face, and the module count last. Without a flag, no modules gives the
// empty prompt, one or two the grid, and three the strip.
TEST(QuickPanelSurfaceRules, TheFirstBodyThatAppliesIsShown)
{
    // The music flag is a separate input to bodyFor, so the table states it beside the modules
    // that go with it.
    struct Case {
        bool editing, pocket, music;
        std::vector<Module> modules;
        Body body;
    } cases[] = {
        {true, true, true, {Module::audio}, Body::editor},
        {false, true, true, {Module::audio}, Body::pocket},
        {false, false, true, {Module::music, Module::audio}, Body::musicAndSound},
        {false, false, false, {}, Body::empty},
        {false, false, false, {Module::audio, Module::power, Module::network}, Body::compactStrip},
        {false, false, false, {Module::audio, Module::power}, Body::grid},
        {false, false, false, {Module::storage}, Body::grid},
    };
    // On a failure the module count is printed, which tells the layout rows apart: 0, 1, 2 or 3
    // modules.
    for (const Case& c : cases)
        EXPECT_EQ(QuickPanelSurface::bodyFor(c.editing, c.pocket, c.music, layoutOf(c.modules)), c.body)
            << c.modules.size();
}

// Pairs of rows differ in one input, so each number can be traced to its cause. A notch turns 22
// into 18 and 0 into 3, and the music face turns 10 and 13 into 8 and 11. A backdrop other than
// black drops the inner fill and puts the backdrop on the outer one.
TEST(QuickPanelSurfaceRules, RadiiPaddingsAndFillsFollowBackdropNotchAndFace)
{
    using In = Frame::Inner;
    using Out = Frame::Outer;
    // With the black backdrop the outer fill depends on the notch: black with one, none without.
    // The other backdrops keep Outer::backdrop in both cases, as the tint row (notch) and the
    // glass row (no notch) show.
    struct Case {
        NotchBackdrop backdrop;
        bool notch, music;
        Frame frame;
    } cases[] = {
        {NotchBackdrop::black, true, false, {10, 13, 18, In::surface, false, 3, Out::black}},
        {NotchBackdrop::black, false, false, {10, 13, 22, In::surface, true, 0, Out::none}},
        {NotchBackdrop::black, true, true, {8, 11, 18, In::graphite, false, 3, Out::black}},
        {NotchBackdrop::black, false, true, {8, 11, 22, In::graphite, false, 0, Out::none}},
        {NotchBackdrop::tint, true, false, {10, 13, 18, In::none, false, 3, Out::backdrop}},
        {NotchBackdrop::glass, false, false, {10, 13, 22, In::none, false, 0, Out::backdrop}},
        {NotchBackdrop::picture, false, true, {8, 11, 22, In::none, false, 0, Out::backdrop}},
    };
    // Frames are compared whole, so a new field in Frame takes part in this check as soon as its
    // equality covers it. The message names the inputs of the row that failed.
    for (const Case& c : cases)
        EXPECT_EQ(QuickPanelSurface::frameFor(c.backdrop, c.notch, c.music), c.frame)
            << rawText(c.backdrop).toStdString() << c.notch << c.music;
}

// Pocket wins over the editor, and the editor over the layout's name. On the music face a chosen
// layout other than the music one still gives its own name, so "work" reads "Work", while no
// choice or "music" reads "Music + Sound". Off the face, no choice reads as the app's name.
TEST(QuickPanelSurfaceRules, TheTitleNamesPocketTheEditorTheMusicFaceOrTheLayout)
{
    // Left as constructed, with no preset selected: this stands for the layout the user arranged
    // by hand.
    NotchPresets manual;
    NotchPresets music;
    music.selectedID = QStringLiteral("music");
    NotchPresets work;
    work.selectedID = QStringLiteral("work");
    struct Case {
        bool pocket, editing, musicFace;
        // A reference, so the three presets above must be declared before the table and outlive
        // it.
        const NotchPresets& presets;
        QString title;
    } cases[] = {
        {true, true, true, work, QStringLiteral("Pocket")},
        {false, true, true, work, QStringLiteral("Notch Modules")},
        {false, false, true, manual, QStringLiteral("Music + Sound")},
        {false, false, true, music, QStringLiteral("Music + Sound")},
        {false, false, true, work, QStringLiteral("Work")},
        {false, false, false, music, QStringLiteral("Music")},
        {false, false, false, manual, QStringLiteral("Tallowmere")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QuickPanelSurface::titleFor(c.pocket, c.editing, c.musicFace, c.presets), c.title);
}

// The share shown is the used part, not the free one: with 1000 in total and 360 free, (1000 -
// 360) / 1000 = 0.64, shown as 64%.
TEST(QuickPanelSurfaceRules, AVolumeWithoutSizeReadsEmpty)
{
    Volume full{QUrl::fromLocalFile(QStringLiteral("/")), QStringLiteral("Startup"), {1000, 360}, {}};
    // A total of zero would make the share 0 / 0. The reading has to come out as a real zero
    // instead.
    Volume sizeless{QUrl::fromLocalFile(QStringLiteral("/x")), QStringLiteral("X"), {0, 0}, {}};
    const InstrumentReading r = PanelInstrumentTile::storageReading(full);
    EXPECT_EQ(r.value, QStringLiteral("64%"));
    EXPECT_EQ(r.detail, QStringLiteral("Startup"));
    EXPECT_DOUBLE_EQ(*r.fraction, 0.64);
    const InstrumentReading empty = PanelInstrumentTile::storageReading(sizeless);
    // A present fraction of 0 is different from no fraction, which would mean a missing reading.
    // The assertion also guards the dereference on the next line.
    ASSERT_TRUE(empty.fraction);
    EXPECT_EQ(*empty.fraction, 0);
    EXPECT_EQ(empty.value, QStringLiteral("0%"));
}

// Adds the two steps that the surface tests share: building a panel for a list of modules and
// finding its surface, and letting a change run through to the deletion of replaced views. Panel,
// clock, simulated devices and settings come from PanelFixture, and tests set up devices or stored
// keys before they build the panel when its first state has to show them.
class Surface : public PanelFixture {
protected:
    // Settles, then deletes the views a rebuild let go.
    void flush()
    {
        // Order matters: settling can itself run the rebuild that calls deleteLater, and those
        // deletions are then still queued. Sending the DeferredDelete events by hand, with null
        // for all receivers, carries them out, so a QPointer to a dropped view turns null and can
        // be tested.
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Builds the panel for these modules and returns the surface inside its window. A test that
    // calls this again goes on with the newly returned reference and leaves the earlier one alone.
    QuickPanelSurface& surfaceWith(const std::vector<Module>& modules)
    {
        panelWith(modules);
        auto* s = window().findChild<QuickPanelSurface*>();
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and so compile
        // in void functions alone.
        EXPECT_NE(s, nullptr);
        return *s;
    }
};

// A panel with a single module always falls to the grid, so each module's content can be looked at
// alone. The class is compared by its meta-object name, namespace included, which also works for
// tiles whose headers are not included here.
TEST_F(Surface, EachModuleGetsItsOwnTileContent)
{
    struct Case {
        Module module;
        const char* className;
    } cases[] = {
        {Module::audio, "vesk::SoundControls"},
        {Module::power, "vesk::PanelInstrumentTile"},
        {Module::network, "vesk::PanelInstrumentTile"},
        {Module::storage, "vesk::PanelInstrumentTile"},
        {Module::cpu, "vesk::PanelInstrumentTile"},
        {Module::gpu, "vesk::PanelInstrumentTile"},
        {Module::calendar, "vesk::CalendarTile"},
        {Module::month, "vesk::MonthTile"},
        {Module::days, "vesk::DaysLeftTile"},
        {Module::reminders, "vesk::RemindersTile"},
        {Module::weather, "vesk::WeatherTile"},
        {Module::timer, "vesk::TimerTile"},
        {Module::assistant, "vesk::AssistantTile"},
        {Module::music, "vesk::MusicTile"},
    };
    for (const Case& c : cases) {
        QuickPanelSurface& surface = surfaceWith({c.module});
        // Both assertions must hold before front() is read below, since front() on an empty vector
        // is undefined.
        ASSERT_EQ(surface.body(), Body::grid);
        ASSERT_EQ(surface.tileContents().size(), 1u);
        EXPECT_STREQ(surface.tileContents().front()->metaObject()->className(), c.className)
            << rawText(c.module).toStdString();
    }
}

// Three modules choose the strip. The test then walks through the other bodies on the same panel,
// to the editor and back, and ends with a layout that has no modules.
TEST_F(Surface, StripTilesAreCompactAndTheEditorAndEmptyPromptReplaceThem)
{
    QuickPanelSurface& surface = surfaceWith({Module::power, Module::network, Module::storage});
    ASSERT_EQ(surface.body(), Body::compactStrip);
    for (QWidget* content : surface.tileContents()) {
        // The cast is unchecked. It rests on these three modules getting a PanelInstrumentTile,
        // which the test above establishes by class name.
        EXPECT_EQ(static_cast<PanelInstrumentTile*>(content)->dialSize(), 55);
        // The content's parent is the tile around it, and the fixed strip height belongs to that
        // tile, not to the content.
        EXPECT_EQ(content->parentWidget()->height(), 148);
    }

    // The flush is needed on each toggle: the old body's views are let go by the switch and
    // deleted afterwards.
    panel->commands().toggleEditor();
    flush();
    EXPECT_EQ(surface.body(), Body::editor);
    EXPECT_TRUE(surface.editor()->isVisibleTo(&surface));
    EXPECT_EQ(surface.findChild<QWidget*>(QStringLiteral("notch-panel-title"))->accessibleName(),
        QStringLiteral("Notch Modules"));
    // While the editor is up the Pocket button leaves the header, so the search for a showing view
    // finds none.
    EXPECT_EQ(shown(surface, QStringLiteral("notch-pocket")), nullptr);
    panel->commands().toggleEditor();
    flush();
    EXPECT_EQ(surface.body(), Body::compactStrip);

    QuickPanelSurface& empty = surfaceWith({});
    EXPECT_EQ(empty.body(), Body::empty);
    EXPECT_TRUE(texts(empty).contains(QStringLiteral("Your notch is empty")));
    // Pressing the prompt's button has to lead to the editor. The state is read from the
    // placement, which holds whether the layout is being edited, so no flush is needed first.
    empty.findChild<QAbstractButton*>(QStringLiteral("choose-modules"))->click();
    EXPECT_TRUE(panel->placement().editingLayout());
}

// Measures the editor at the size the placement asks for, once with no modules in the layout and
// once with three, because the rows differ between the two while the same picker and height rules
// must hold.
TEST_F(Surface, TheEditorsPickerAndRowsStandWholeInThePanel)
{
    struct Case {
        const char* name;
        std::vector<Module> modules;
    } cases[] = {
        {"empty", {}},
        {"three", {Module::music, Module::audio, Module::gpu}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuickPanelSurface& surface = surfaceWith(c.modules);
        // The loop runs first, then the panel opens, then the editor. Advancing 0.3 seconds goes
        // past the opening motion, which has come to rest after 0.2 in the motion test below, so
        // nothing is measured while still scaled.
        startLoop();
        panel->placement().show(std::nullopt, std::nullopt);
        panel->commands().toggleEditor();
        advance(0.3);
        flush();
        // The size is read after the editor is up, since the panel's wanted size belongs to what
        // it shows. The test applies it to the window itself, and the flush lets the layouts take
        // it over before measuring.
        const Size size = panel->placement().panelSize();
        window().resize(int(size.width), int(size.height));
        flush();
        auto* rows = shown<QScrollArea>(surface, QStringLiteral("notch-editor-rows"));
        ASSERT_NE(rows, nullptr);
        // Scrolled to the end, so the last row can be checked for being whole. The scroll bar's
        // maximum is valid because the resize has been flushed already.
        rows->verticalScrollBar()->setValue(rows->verticalScrollBar()->maximum());
        flush();
        test::render(window(), QStringLiteral("notch-layout-editor-%1").arg(c.name), QColor(90, 110, 140));

        // The picker gets its whole label and its chevron, as tall as the button beside it.
        auto* picker = shown(surface, QStringLiteral("notch-preset-picker"));
        ASSERT_NE(picker, nullptr);
        // Narrower than its size hint, the picker would have to cut its label or its chevron.
        EXPECT_GE(picker->width(), picker->sizeHint().width());
        EXPECT_EQ(picker->height(), shown(surface, QStringLiteral("notch-save-preset"))->height());
        // clipperOf looks for a view between the picker and the surface that cuts it off. Null
        // means it shows whole.
        EXPECT_EQ(test::clipperOf(*picker, surface), nullptr);

        // The rows take the panel's height down to its padding, and scrolled to the end the last
        // row shows whole.
        const Frame f = surface.frame();
        // Margin and padding together are the distance from the window's edge to the content.
        const int inset = int(f.margin + f.padding);
        // The point at y = height() lies one past the last pixel row, so the comparison with
        // height minus inset is exact and needs no correction by one.
        EXPECT_EQ(rows->mapTo(&window(), QPoint(0, rows->height())).y(), window().height() - inset);
        EXPECT_GT(rows->viewport()->height(), 200);
        // The last row is found by its position, the largest y, because findChildren follows the
        // object tree and not the place on screen.
        QWidget* last = nullptr;
        for (auto* row : rows->widget()->findChildren<QWidget*>())
            if (row->objectName().startsWith(QLatin1String("notch-row-")) && (!last || row->y() > last->y()))
                last = row;
        ASSERT_NE(last, nullptr);
        // Mapping into the viewport takes the scroll offset into account, so the rectangle is
        // where the row shows now and not where it stands in the full list.
        const QRect placed(last->mapTo(rows->viewport(), QPoint()), last->size());
        EXPECT_TRUE(rows->viewport()->rect().contains(placed))
            << placed.bottom() << " past " << rows->viewport()->height();

        // Each row button is the plain button around its label frame: 8 points for a move, 11 for
        // add or remove.
        for (auto* button : rows->widget()->findChildren<ControlButton*>()) {
            // The button's kind is read from its spoken name: the prefix "Move " marks the two
            // narrower ones. With 13 points on either side that makes 8 + 26 = 34 for a move and
            // 11 + 26 = 37 for add or remove.
            const bool moves = button->accessibleName().startsWith(QLatin1String("Move "));
            EXPECT_EQ(button->width(), (moves ? 8 : 11) + 2 * 13) << button->accessibleName().toStdString();
            // Checked against the list itself and not the viewport, because rows scrolled out of
            // sight are rightly cut by the viewport.
            EXPECT_EQ(test::clipperOf(*button, *rows->widget()), nullptr) << button->accessibleName().toStdString();
        }
    }
}

// A layout switch while the panel is shut (a starter desk, an automatic switch) is shown as the
// panel opens: the title, the body and the tiles of the layout in use, and the editor's rows.
TEST_F(Surface, ALayoutSwitchWhileShutShowsAsThePanelOpens)
{
    // The manual layout and the custom one share no module, so the tiles alone already tell which
    // layout is showing.
    NotchPresets presets;
    presets.manual = {Module::power, Module::network};
    presets.custom.push_back({QStringLiteral("C1"), QStringLiteral("Listening"), {Module::music, Module::calendar}});
    // Stored before the panel is installed, so the panel starts out with these presets.
    storePresets(presets);
    installPanel();
    auto& surface = *window().findChild<QuickPanelSurface*>();
    // A QPointer turns null when its widget is deleted, which is how the test sees whether the
    // tiles were rebuilt.
    const QPointer<QWidget> firstTile = surface.tileContents().front();
    const auto title = [&] {
        return surface.findChild<QWidget*>(QStringLiteral("notch-panel-title"))->accessibleName();
    };
    ASSERT_EQ(title(), QStringLiteral("Tallowmere"));

    // The switch happens while the panel is shut. The first tile must survive even the flush: the
    // surface puts the rebuild off until the panel opens.
    panel->layouts().selectPreset(QStringLiteral("C1"));
    flush();
    EXPECT_NE(firstTile, nullptr);

    // There is no flush between opening and the checks, so the catching up has to happen within
    // show() itself. Otherwise the panel would appear with the former layout for a moment.
    panel->placement().show(std::nullopt, std::nullopt);
    ASSERT_TRUE(surface.isVisible());
    EXPECT_EQ(title(), QStringLiteral("Listening"));
    // Asserted together with the count before front() and back() are used.
    ASSERT_EQ(surface.body(), Body::grid);
    ASSERT_EQ(surface.tileContents().size(), 2u);
    EXPECT_STREQ(surface.tileContents().front()->metaObject()->className(), "vesk::MusicTile");
    EXPECT_STREQ(surface.tileContents().back()->metaObject()->className(), "vesk::CalendarTile");

    // Open, it follows each switch again; the editor, shown later, lists the layout then in use.
    panel->layouts().selectPreset(std::nullopt);
    flush();
    EXPECT_EQ(title(), QStringLiteral("Tallowmere"));
    ASSERT_EQ(surface.tileContents().size(), 2u);
    EXPECT_STREQ(surface.tileContents().front()->metaObject()->className(), "vesk::PanelInstrumentTile");
    // Closed again, so the next switch is missed a second time. This time the editor is what
    // opens, and it must fill its picker and rows from the layout in use now, not from the one it
    // last saw.
    panel->placement().close();
    flush();
    panel->layouts().selectPreset(QStringLiteral("C1"));
    panel->commands().toggleEditor();
    flush();
    ASSERT_EQ(surface.body(), Body::editor);
    auto* picker = surface.editor()->findChild<QAbstractButton*>(QStringLiteral("notch-preset-picker"));
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->text(), QStringLiteral("Listening"));
    // A row's name is the prefix followed by its module. Calendar is in the custom layout alone,
    // so this row shows that the list belongs to it.
    EXPECT_NE(surface.editor()->findChild<QWidget*>(QStringLiteral("notch-row-calendar")), nullptr);
}

// The pin holds open a panel that would otherwise follow the pointer. With hover opening off it
// has no purpose and leaves the header.
TEST_F(Surface, ThePinButtonNeedsANotchAndHoverOpening)
{
    QuickPanelSurface& surface = surfaceWith({Module::power});
    EXPECT_NE(shown<QAbstractButton>(surface, QStringLiteral("quick-panel-pin")), nullptr);
    panel->placement().setOpensOnHover(false);
    flush();
    EXPECT_EQ(shown<QAbstractButton>(surface, QStringLiteral("quick-panel-pin")), nullptr);
}

// App shortcuts added or removed while the panel is open show in its header at once.
TEST_F(Surface, TheHeadersAppShortcutsFollowTheStoreWhileOpen)
{
    QuickPanelSurface& surface = surfaceWith({Module::power});
    EXPECT_EQ(shown<QAbstractButton>(surface, QStringLiteral("notch-shortcuts")), nullptr);
    // The app is made known to the simulated workspace first, so the shortcut points to an
    // installed application.
    workspace.install(QStringLiteral("editor.desktop"), QStringLiteral("Editor"));
    DeskShortcuts& shortcuts = panel->layouts().shortcuts();
    const AppShortcut editor{QStringLiteral("editor.desktop"), QStringLiteral("Editor")};
    // Shortcuts are kept per layout, so adding and removing both name the selected layout. A
    // different ID in remove() would leave this one in place.
    shortcuts.add(editor, panel->layouts().presets().selectedID);
    // Settling is enough here, without deleting dropped views, because shown() passes over hidden
    // ones.
    settle();
    auto* button = shown<QAbstractButton>(surface, QStringLiteral("notch-shortcuts"));
    ASSERT_NE(button, nullptr);
    QStringList names;
    // The button is a QToolButton, and the shortcuts are the actions of its menu. Comparing the
    // whole list also shows that nothing else got into the menu.
    for (const QAction* action : static_cast<QToolButton*>(button)->menu()->actions())
        names << action->text();
    EXPECT_EQ(names, QStringList{QStringLiteral("Editor")});
    // This was the layout's one shortcut, so the button goes away with it and does not stay with
    // an empty menu.
    shortcuts.remove(editor, panel->layouts().presets().selectedID);
    settle();
    EXPECT_EQ(shown<QAbstractButton>(surface, QStringLiteral("notch-shortcuts")), nullptr);
}

// Identity matters here, not looks: replacing a header button would lose its focus and hover
// state, and rebuilding the tiles would throw away their views. Pointers taken at the start are
// compared after each change.
TEST_F(Surface, TheHeaderKeepsItsControlsAndTheBodyItsTilesAcrossChanges)
{
    QuickPanelSurface& surface = surfaceWith({Module::power, Module::network});
    const QPointer<QWidget> customize = shown(surface, QStringLiteral("customize-notch"));
    const QPointer<QWidget> pocket = shown(surface, QStringLiteral("notch-pocket"));
    ASSERT_NE(customize, nullptr);
    ASSERT_NE(pocket, nullptr);
    // Plain pointers, compared while the tiles exist. Once the editor has opened they dangle, so
    // from there on the test uses the QPointer beside them.
    const std::vector<QWidget*> tiles = surface.tileContents();
    const QPointer<QWidget> firstTile = tiles.front();

    // A change the body does not show keeps its tiles.
    const QPointer<QWidget> pin = shown(surface, QStringLiteral("quick-panel-pin"));
    // Hover opening changes the header alone. The body keeps the very same tiles in the same
    // order.
    panel->placement().setOpensOnHover(false);
    flush();
    EXPECT_EQ(surface.tileContents(), tiles);
    EXPECT_EQ(shown(surface, QStringLiteral("quick-panel-pin")), nullptr);
    panel->placement().setOpensOnHover(true);
    flush();
    // The same button comes back, so the pin is hidden and shown again, not made anew.
    EXPECT_EQ(shown(surface, QStringLiteral("quick-panel-pin")), pin.data());

    // Opening the editor does replace the body: the first tile is gone after the flush. The
    // customize button stays the same object and changes its name to "Done", since it now closes
    // the editor.
    panel->commands().toggleEditor();
    flush();
    EXPECT_EQ(shown(surface, QStringLiteral("notch-pocket")), nullptr);
    EXPECT_EQ(shown(surface, QStringLiteral("customize-notch")), customize.data());
    EXPECT_EQ(customize->accessibleName(), QStringLiteral("Done"));
    EXPECT_EQ(firstTile, nullptr);
    panel->commands().toggleEditor();
    flush();
    EXPECT_EQ(shown(surface, QStringLiteral("notch-pocket")), pocket.data());
    EXPECT_EQ(customize->accessibleName(), QStringLiteral("Customize Notch"));
}

// No battery, network path or volume has been set up, so each tile has to show that its reading is
// missing without leaving empty parts behind.
TEST_F(Surface, InstrumentTilesShowMissingReadings)
{
    QuickPanelSurface& surface = surfaceWith({Module::power, Module::network, Module::storage});
    startLoop();
    // at() checks the index, so a missing tile raises an exception in place of reading past the
    // end.
    const auto content = [&](int i) { return surface.tileContents().at(std::size_t(i)); };
    EXPECT_TRUE(texts(*content(0)).contains(QStringLiteral("Battery unavailable")));
    EXPECT_EQ(shown(*content(0), QStringLiteral("battery-cycles")), nullptr);
    EXPECT_EQ(shown(*content(1), QStringLiteral("network-speeds")), nullptr);
    // The list is compared whole: without a volume the notice is the one label in the tile's
    // content. The tile's heading is not part of the content.
    EXPECT_EQ(texts(*content(2)), QStringList{QStringLiteral("Storage unavailable")});
}

TEST_F(Surface, InstrumentTilesShowBatteryTrafficAndThePickedVolume)
{
    // Battery, volumes and interface counters are set before the panel is built, so the first
    // readings already find them.
    power.setSources(std::vector<std::optional<platform::power::Description>>{battery(80)});
    power.setSmartBattery(QVariantMap{{platform::power::key::cycleCount, 312}});
    // The free amounts differ so that the picked volume can be told from the dial: 1000 with 400
    // free is 60% used, and 1000 with 900 free is 10%.
    volumes.addVolume(QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("Startup"), 1000, 400, true});
    volumes.addVolume(
        QStringLiteral("/media/disk"), platform::volumes::VolumeValues{QStringLiteral("Disk"), 1000, 900, true});
    network.setInterface(QStringLiteral("eth0"), 4, platform::network::LinkCounters{1000, 500});
    QuickPanelSurface& surface = surfaceWith({Module::power, Module::network});
    startLoop();
    // The path is posted once the loop runs. It names the same interface as the counters above,
    // which ties the traffic to the connection in use.
    network.postPath({platform::network::PathStatus::satisfied,
        {platform::network::NetworkInterface{QStringLiteral("eth0"), platform::network::InterfaceType::wiredEthernet}},
        {platform::network::InterfaceType::wiredEthernet}});
    flush();
    const auto content = [&](int i) { return surface.tileContents().at(std::size_t(i)); };
    EXPECT_TRUE(texts(*content(0)).contains(QStringLiteral("312 charge cycles")));
    EXPECT_NE(shown(*content(1), QStringLiteral("network-speeds")), nullptr);
    // Two modules stay in the grid, where the tile has room for a graph of this height.
    EXPECT_EQ(static_cast<PanelInstrumentTile*>(content(1))->graphHeight(), 42);

    QuickPanelSurface& storage = surfaceWith({Module::storage});
    startLoop();
    auto* tile = static_cast<PanelInstrumentTile*>(storage.tileContents().front());
    // The picker is checked for null first because the lines below read through it. Its two
    // entries are the volumes added above.
    ASSERT_NE(tile->volumePicker(), nullptr);
    EXPECT_EQ(tile->volumePicker()->count(), 2);
    EXPECT_EQ(tile->findChild<Dial*>()->reading().value, QStringLiteral("60%"));
    // Setting the index in code does not emit activated(), which QComboBox sends for a choice by
    // the user. The test does both: the index changes what the box shows, the signal carries the
    // choice to the tile.
    tile->volumePicker()->setCurrentIndex(1);
    emit tile->volumePicker()->activated(1);
    flush();
    EXPECT_EQ(tile->findChild<Dial*>()->reading().value, QStringLiteral("10%"));
    EXPECT_EQ(tile->volumePicker()->currentText(), QStringLiteral("Disk"));
}

// Readings arrive about once a second while the panel is open. They must update the existing
// views, because replacing them would cost a layout each time and lose hover and focus.
TEST_F(Surface, InstrumentTilesKeepTheirViewsAsReadingsArrive)
{
    power.setSources(std::vector<std::optional<platform::power::Description>>{battery(80)});
    volumes.addVolume(QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("Startup"), 1000, 400, true});
    network.setInterface(QStringLiteral("eth0"), 4, platform::network::LinkCounters{1000, 500});
    QuickPanelSurface& surface = surfaceWith({Module::power, Module::network, Module::storage, Module::cpu});
    startLoop();
    network.postPath({platform::network::PathStatus::satisfied,
        {platform::network::NetworkInterface{QStringLiteral("eth0"), platform::network::InterfaceType::wiredEthernet}},
        {platform::network::InterfaceType::wiredEthernet}});
    panel->placement().show(std::nullopt, std::nullopt);
    // The counters are running totals, so a speed is the difference between two ticks one second
    // apart. From 2000 to 3000 that is 1000 bytes in a second. The upward total stays at 500, so
    // its speed is zero.
    const auto tick = [&](std::uint64_t down) {
        network.setInterface(QStringLiteral("eth0"), 4, platform::network::LinkCounters{down, 500});
        advance(1);
    };
    // Three ticks come before the views are collected, so those that appear with the first speeds
    // are already there and count as views to keep.
    for (std::uint64_t down : {2000, 3000, 4000})
        tick(down);
    flush();
    std::vector<QPointer<QWidget>> views;
    for (QWidget* content : surface.tileContents())
        for (QWidget* view : content->findChildren<QWidget*>())
            views.emplace_back(view);
    // Without a lower bound the final loop would pass on an empty list and prove nothing.
    ASSERT_GT(views.size(), 8u);
    const QPointer<QWidget> speeds = shown(*surface.tileContents().at(1), QStringLiteral("network-speeds"));
    ASSERT_NE(speeds, nullptr);
    // Kept as text, because the view is expected to change its own name later.
    const QString before = speeds->accessibleName();

    // The battery falls from 80 to 40, a change the dial has to show without being replaced.
    power.setSources(std::vector<std::optional<platform::power::Description>>{battery(40)});
    // Past the slow readings' interval too, for the battery.
    for (std::uint64_t second = 1; second <= 11; ++second)
        tick(4000 + second * 900000);
    flush();
    // Asserted first, since the next line reads through the pointer and it would be null had the
    // view been deleted.
    ASSERT_NE(speeds, nullptr) << "the speeds were replaced by a reading";
    EXPECT_NE(speeds->accessibleName(), before);
    EXPECT_EQ(surface.tileContents().front()->findChild<Dial*>()->reading().value, QStringLiteral("40%"));
    for (const QPointer<QWidget>& view : views)
        EXPECT_NE(view, nullptr) << "a view was replaced by a reading";
}

// Screen readers jump from heading to heading, so the role matters and not just the text. The test
// reads the role through the accessibility interface, as an assistive tool would.
TEST_F(Surface, ThePanelTitleTheTileHeadersAndTheSoundLabelAreHeadings)
{
    // A view may have no accessible interface, so that is tested before the role. Hidden headings
    // are left out, as a screen reader would not reach them.
    const auto headings = [](const QWidget& view) {
        QStringList out;
        for (QWidget* part : view.findChildren<QWidget*>())
            if (QAccessibleInterface* element = QAccessible::queryAccessibleInterface(part);
                element && element->role() == QAccessible::Heading && part->isVisibleTo(&view))
                out << element->text(QAccessible::Name);
        return out;
    };
    QuickPanelSurface& grid = surfaceWith({Module::power, Module::calendar});
    // Compared whole, so the order counts too: the panel's title first, then the tiles in the
    // layout's order. The face below is checked for two headings alone, because the music part may
    // add its own.
    EXPECT_EQ(headings(grid), (QStringList{"Tallowmere", "Power", "Calendar"}));
    QuickPanelSurface& face = surfaceWith({Module::music, Module::audio});
    EXPECT_TRUE(headings(face).contains(QStringLiteral("Music + Sound")));
    EXPECT_TRUE(headings(face).contains(QStringLiteral("Sound")));
}

TEST_F(Surface, HeaderButtonsShowTheirTipInTheInactivePanelAndLiftUnderThePointer)
{
    QuickPanelSurface& surface = surfaceWith({Module::power});
    startLoop();
    panel->placement().show(std::nullopt, std::nullopt);
    advance(0.2);
    flush();
    // The panel opens without taking the focus: another window stays the active one.
    QWidget other;
    // Qt shows tooltips in the active window alone, unless a window is marked to show them
    // regardless. With another window active, a tip that appears proves that the panel carries
    // that mark.
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_FALSE(window().isActiveWindow());
    auto* close = surface.findChild<ControlButton*>(QStringLiteral("close-quick-panel"));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->toolTip(), close->accessibleName());

    // The desktop's tooltip delay runs on a real timer.
    auto* assistant = surface.findChild<ControlButton*>(QStringLiteral("notch-ask-claude"));
    ASSERT_NE(assistant, nullptr);
    // Moving the simulated pointer onto the button starts Qt's own tooltip delay. The manual clock
    // has no hold on it, so advance() would not help here.
    QTest::mouseMove(assistant, assistant->rect().center());
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the tip shows. The ten seconds are a limit for a slow machine, after which
    // the check below fails in place of hanging.
    while (!QToolTip::isVisible() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Ask Claude"));
    QToolTip::hideText();

    // Under the pointer the plain button's fill steps from the hover grey to the line grey.
    const ColorScheme scheme = ViewEnvironment::of(close).scheme;
    // Draws the button on magenta, far from any grey, so an unpainted spot cannot pass for a fill.
    // The pixel lies three points in from the left at half height, inside the fill and clear of
    // the label in the middle.
    const auto fill = [&](const char* name) {
        const QImage image = test::render(*close, QString::fromLatin1(name), Qt::magenta);
        return test::pixel(image, 3, image.height() / 2);
    };
    // Sent before the first drawing to put the button in its resting state, whatever the pointer
    // did before.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(close, &leave);
    // A distance of 3 leaves room for rounding in blending, yet keeps the two greys apart.
    EXPECT_LE(test::distance(fill("control-button-resting"), Finish::hover(scheme)), 3);
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(close, &enter);
    EXPECT_LE(test::distance(fill("control-button-hovered"), Finish::line(scheme)), 3);
    // Leaving has to bring back the resting fill, not just stop the change.
    QCoreApplication::sendEvent(close, &leave);
    EXPECT_LE(test::distance(fill("control-button-left"), Finish::hover(scheme)), 3);
}

// Checks both directions: the device list and level from the model appear in the controls, and the
// slider, picker and mute button act on the model.
TEST_F(Surface, SoundControlsFollowTheOutputAndDriveIt)
{
    const auto speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    // The last argument keeps the headphones from becoming the current output, so the speakers are
    // the ones first shown.
    const auto headphones = addOutput(QStringLiteral("Headphones"), 0.3f, false);
    QuickPanelSurface& surface = surfaceWith({Module::audio});
    model->startObservingAudioOutput();
    // The model gathers sound changes and publishes them after this delay. Before it has passed,
    // the controls would have no output to show.
    advance(VeskModel::soundPublishDelay);
    auto* sound = static_cast<SoundControls*>(surface.tileContents().front());
    EXPECT_EQ(sound->dialSize(), 70);
    ASSERT_NE(sound->outputLevel(), nullptr);
    ASSERT_NE(sound->outputDevice(), nullptr);
    EXPECT_EQ(sound->outputDevice()->count(), 2);
    EXPECT_EQ(sound->outputDevice()->currentText(), QStringLiteral("Speakers"));
    EXPECT_EQ(sound->muteButton()->accessibleName(), QStringLiteral("Mute Output"));

    // The slider runs in thousandths, so 800 stands for a level of 0.8.
    sound->outputLevel()->setValue(800);
    // Writes to the device wait for a short pause in the movement, so a drag does not send each
    // step. The extra hundredth carries the clock past the end of that pause.
    advance(VeskModel::volumeWritePause + 0.01);
    ASSERT_FALSE(volumeWrites().empty());
    EXPECT_FLOAT_EQ(volumeWrites().back(), 0.8f);

    // Emitted by hand, since activated() stands for a choice by the user. The text lookup keeps
    // the test independent of the order of the entries.
    emit sound->outputDevice()->activated(sound->outputDevice()->findText(QStringLiteral("Headphones")));
    flush();
    EXPECT_EQ(model->audio().current, headphones);
    EXPECT_EQ(sound->outputDevice()->currentText(), QStringLiteral("Headphones"));
    // If both outputs had the same ID, the check on the current one above would say nothing.
    EXPECT_NE(speakers, headphones);

    sound->muteButton()->click();
    flush();
    // The button is named for what the next press does, so once muted it offers to unmute.
    EXPECT_EQ(sound->muteButton()->accessibleName(), QStringLiteral("Unmute Output"));
    EXPECT_TRUE(sound->muteButton()->prominent());
}

TEST_F(Surface, SoundControlsWearTheFinishCentreTheDialAndJumpWhereTheRailIsPressed)
{
    addOutput(QStringLiteral("Speakers"), 0.3f);
    // Audio alone gives the plain tile, and music with audio gives the graphite face. The same
    // controls are measured in both, with the tile first.
    for (const bool graphite : {false, true}) {
        SCOPED_TRACE(graphite ? "graphite" : "tile");
        QuickPanelSurface& surface =
            surfaceWith(graphite ? std::vector{Module::music, Module::audio} : std::vector{Module::audio});
        model->startObservingAudioOutput();
        startLoop();
        panel->placement().show(std::nullopt, std::nullopt);
        advance(VeskModel::soundPublishDelay);
        flush();
        // Positions and pixels below depend on the final size, so the window takes the panel's
        // wanted size before anything is measured.
        const Size size = panel->placement().panelSize();
        window().resize(int(size.width), int(size.height));
        flush();
        auto* sound = surface.findChild<SoundControls*>();
        ASSERT_NE(sound, nullptr);
        QSlider* level = sound->outputLevel();
        ASSERT_NE(level, nullptr);
        if (!graphite) {
            // The mute button lies over the dial's row without pushing the dial aside.
            const QPoint dial = sound->volumeDial()->mapTo(sound, sound->volumeDial()->rect().center());
            // One pixel of slack covers the integer halves of an odd width.
            EXPECT_LE(std::abs(dial.x() - sound->width() / 2), 1);
        }

        // A press at four fifths of the rail sets four fifths, not one page more.
        const double knob = 16;
        // A plain QSlider may answer a press on the groove by one page step toward it. The level
        // written afterwards shows that the knob went to the pressed spot.
        QTest::mouseClick(level, Qt::LeftButton, {},
            QPoint(int(std::lround(knob / 2 + 0.8 * (level->width() - knob))), level->height() / 2));
        advance(VeskModel::volumeWritePause + 0.01);
        ASSERT_FALSE(volumeWrites().empty());
        // The press falls on a whole pixel, so the level can be off by a small fraction from 0.8.
        EXPECT_NEAR(volumeWrites().back(), 0.8, 0.01);
        flush();

        const ColorScheme scheme = ViewEnvironment::of(sound).scheme;
        // Drawn after the press, when the level is 0.8. The pixel taken at 0.3 is therefore on the
        // filled side, well away from the knob.
        const QImage image = test::render(
            window(), QStringLiteral("sound-controls-%1").arg(graphite ? "graphite" : "tile"), QColor(90, 110, 140));
        // The filled rail is the primary ink, and the picker wears the finish's greys.
        const QPoint rail =
            level->mapTo(&window(), QPoint(int(knob / 2 + 0.3 * (level->width() - knob)), level->height() / 2));
        EXPECT_LE(test::distance(test::pixel(image, rail.x(), rail.y()), Finish::text(scheme)), 24);
        QComboBox* picker = sound->outputDevice();
        ASSERT_NE(picker, nullptr);
        // Four points in from the left edge is inside the box but before its text, so the pixel is
        // the box's own fill.
        const QPoint inside = picker->mapTo(&window(), QPoint(4, picker->height() / 2));
        EXPECT_LE(test::distance(test::pixel(image, inside.x(), inside.y()), Finish::hover(scheme)), 24);
    }
}

// Made straight from the model, with no outputs and no observing. The dial's size follows the
// form: 55 for the compact tile and 104 for the graphite face, beside the 70 of the lone tile
// above.
TEST_F(Surface, SoundControlsWithoutOutputsOrAnUnknownCurrentOne)
{
    make();
    SoundControls tile(*model, true, false);
    SoundControls graphite(*model, false, true);
    EXPECT_EQ(tile.outputDevice(), nullptr);
    // The two forms treat the same state differently: the graphite face says that there is no
    // output, and the tile leaves it out.
    EXPECT_FALSE(tile.showsNoOutput());
    EXPECT_TRUE(graphite.showsNoOutput());
    EXPECT_EQ(tile.outputLevel(), nullptr);
    EXPECT_EQ(tile.dialSize(), 55);
    EXPECT_EQ(graphite.dialSize(), 104);
    // Without an output there is no level to set, so the dial must not take input, and the missing
    // output is not reported as a failure notice either.
    EXPECT_FALSE(tile.volumeDial()->adjustable());
    EXPECT_TRUE(tile.noticeText().isEmpty());
}

// A stored value is free text that may be absent or misspelt. Absent and unknown both fall back to
// black and violet, and the match is exact, so "Glass" with a capital is unknown while "glass" is
// not.
TEST_F(Surface, BackdropKeysReadTheirDefaultsForUnknownValues)
{
    struct Case {
        std::optional<QString> backdrop, tint;
        NotchBackdrop wantBackdrop;
        NotchTint wantTint;
    } cases[] = {
        {std::nullopt, std::nullopt, NotchBackdrop::black, NotchTint::violet},
        {QStringLiteral("glass"), QStringLiteral("ember"), NotchBackdrop::glass, NotchTint::ember},
        {QStringLiteral("Glass"), QStringLiteral("teal"), NotchBackdrop::black, NotchTint::violet},
        {QStringLiteral("picture"), QStringLiteral("gold"), NotchBackdrop::picture, NotchTint::gold},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(backdrops::backdropFrom(c.backdrop), c.wantBackdrop);
        EXPECT_EQ(backdrops::tintFrom(c.tint), c.wantTint);
    }
    EXPECT_EQ(title(NotchTint::ocean), QStringLiteral("Ocean"));
    // The name shown to the user differs from the stored word: the backdrop kept as "tint" is
    // titled "Color".
    EXPECT_EQ(title(NotchBackdrop::tint), QStringLiteral("Color"));
}

// One module stands in the grid and gets the compact form, three make the strip and get the dense
// one. Music comes last in both layouts, so back() is its tile.
TEST_F(Surface, TheMusicModuleGetsTheNotchTileWithItsLookMenu)
{
    struct Case {
        std::vector<Module> modules;
        bool dense;
    } cases[] = {{{Module::music}, false}, {{Module::power, Module::network, Module::music}, true}};
    for (const Case& c : cases) {
        QuickPanelSurface& surface = surfaceWith(c.modules);
        flush();
        auto* music = static_cast<MusicTile*>(surface.tileContents().back());
        EXPECT_EQ(music->form(), c.dense ? MusicTile::Form::dense : MusicTile::Form::compact);
        EXPECT_EQ(music->surface(), MusicSurface::notch);
        // The tile is told whether its window shows. It has to agree with the placement, whichever
        // state that is in.
        EXPECT_EQ(music->windowVisible(), panel->placement().expanded());
        // The look menu sits in the music tile's header, not in the panel's.
        const auto menus = surface.findChildren<MusicAppearanceMenu*>(QStringLiteral("music-appearance-notch"));
        // Exactly one, so the panel's header does not carry a second menu beside the tile's own.
        ASSERT_EQ(menus.size(), 1);
        EXPECT_TRUE(surface.findChild<QWidget*>(QStringLiteral("tile-music"))->isAncestorOf(menus.front()));
    }
}

// Both orders choose the same combined face, but the column listed first stands on the left.
TEST_F(Surface, MusicAndAudioShowTheCombinedFaceInTheLayoutsOrder)
{
    for (bool soundFirst : {true, false}) {
        QuickPanelSurface& surface = surfaceWith(
            soundFirst ? std::vector{Module::audio, Module::music} : std::vector{Module::music, Module::audio});
        // The panel has to be open for the music part to count its window as visible, which is
        // checked below.
        panel->placement().show(std::nullopt, std::nullopt);
        flush();
        ASSERT_EQ(surface.body(), Body::musicAndSound);
        auto* face = surface.findChild<MusicAndSound*>(QStringLiteral("notch-music-sound"));
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->music()->form(), MusicTile::Form::graphite);
        EXPECT_TRUE(face->music()->windowVisible());
        EXPECT_EQ(face->musicColumn()->objectName(), QStringLiteral("quick-music"));
        EXPECT_TRUE(face->sound()->graphite());
        EXPECT_EQ(face->sound()->width(), 229);
        // Compares two truths: the sound column lies left of the music exactly when audio was
        // listed first.
        EXPECT_EQ(face->sound()->x() < face->musicColumn()->x(), soundFirst);
        EXPECT_EQ(surface.findChildren<MusicAppearanceMenu*>().size(), 1); // the header's
    }
}

// Four drawings, two finishes each before and after music is connected. Beyond the images it
// checks the order from left to right: cover, divider, sound.
TEST_F(Surface, RendersOfTheMusicAndSoundFace)
{
    addOutput(QStringLiteral("Speakers"), 0.6f);
    // A plain red cover, so the colour at its middle can be recognized in the drawing.
    const QByteArray cover = test::png(QColor(200, 40, 40), {120, 120});
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (bool playing : {false, true}) {
            const QString name =
                QStringLiteral("notch-panel-music-sound-%1-%2").arg(playing ? "playing" : "setup", rawText(finish));
            SCOPED_TRACE(name.toStdString());
            QuickPanelSurface& surface = surfaceWith({Module::music, Module::audio});
            model->setFinish(finish);
            model->startObservingAudioOutput();
            // Filled in both cases but handed to the model in the playing one alone. Without it
            // the face stays at its setup state.
            NowPlaying reading;
            reading.title = QStringLiteral("A Song With A Title");
            reading.artist = QStringLiteral("Artist");
            reading.isPlaying = true;
            reading.duration = 200;
            reading.artwork = cover;
            if (playing)
                model->services().updateMusic(MusicAccess::connected, reading, false);
            startLoop();
            panel->placement().show(std::nullopt, std::nullopt);
            advance(0.3);
            flush();
            // The face has a fixed size of its own, which is used here in place of the
            // placement's.
            window().resize(int(MusicAndSound::size.width), int(MusicAndSound::size.height));
            flush();
            advance(MusicArtworkView::fadeDuration); // the cover fades in
            const QImage image = test::render(window(), name, QColor(90, 110, 140));
            auto* face = surface.findChild<MusicAndSound*>();
            ASSERT_NE(face, nullptr);
            // The cover, which is also the record to drag out, stands left of the divider.
            const QWidget* art = face->music()->findChild<QWidget*>(QStringLiteral("notch-detach-record"));
            // Asserted before it is read. The same named view exists in both states, before
            // connecting and while playing.
            ASSERT_NE(art, nullptr);
            const QPoint middle = art->mapTo(&window(), art->rect().center());
            if (playing) {
                // The tolerance allows for scaling and blending of the cover, yet excludes the
                // dark ground and the greys around it.
                EXPECT_LT(test::distance(test::pixel(image, middle.x(), middle.y()), QColor(200, 40, 40)), 24);
            }
            const auto* divider = face->findChild<QWidget*>(QStringLiteral("music-sound-divider"));
            // Mapped into the window first, because the three views have different parents and
            // their own x values could not be compared.
            EXPECT_LT(art->mapTo(&window(), QPoint()).x(), divider->mapTo(&window(), QPoint()).x());
            EXPECT_GT(face->sound()->mapTo(&window(), QPoint()).x(), divider->mapTo(&window(), QPoint()).x());
        }
}

// Covers the places where music can stand: alone, beside one tile, in the strip, and on the
// combined face. The buttons come below the title, so a title that wraps is what could push them
// out.
TEST_F(Surface, TheMusicTransportStandsWholeInEveryNotchFace)
{
    addOutput(QStringLiteral("Speakers"), 0.6f);
    struct Case {
        const char* name;
        std::vector<Module> modules;
    } cases[] = {
        {"tile", {Module::music}},
        {"two", {Module::music, Module::calendar}},
        {"strip", {Module::music, Module::power, Module::network}},
        {"face", {Module::music, Module::audio}},
    };
    // Each layout is drawn with a short title and a long one. The title's length goes into the
    // image name, 4 and 49, so the two drawings do not overwrite each other.
    for (const Case& c : cases)
        for (const char* title : {"Song", "A Song With A Title Long Enough To Take Two Lines"}) {
            const QString name = QStringLiteral("notch-panel-transport-%1-%2").arg(c.name).arg(std::strlen(title));
            SCOPED_TRACE(name.toStdString());
            QuickPanelSurface& surface = surfaceWith(c.modules);
            model->startObservingAudioOutput();
            NowPlaying reading;
            reading.title = QString::fromLatin1(title);
            reading.artist = QStringLiteral("Artist");
            reading.isPlaying = true;
            reading.duration = 200;
            model->services().updateMusic(MusicAccess::connected, reading, false);
            startLoop();
            panel->placement().show(std::nullopt, std::nullopt);
            advance(0.3);
            flush();
            // The panel's wanted size is applied without rounding up, so a button that fits here
            // also fits the real panel.
            const Size size = panel->placement().panelSize();
            window().resize(int(size.width), int(size.height));
            flush();
            test::render(window(), name, QColor(90, 110, 140));
            for (const char* key : {"music-previous", "music-toggle", "music-next"}) {
                const auto* button = surface.findChild<QWidget*>(QString::fromLatin1(key));
                ASSERT_NE(button, nullptr) << key;
                const QWidget* clipper = test::clipperOf(*button, surface);
                // The message is built when the check fails and not before. At that point the
                // clipper is not null, so reading its name is valid.
                EXPECT_EQ(clipper, nullptr) << key << " is cut by " << clipper->metaObject()->className() << " "
                                            << clipper->objectName().toStdString();
            }
        }
}

// Follows both ways to put the record on the desktop: the row in the look menu and the record on
// the face itself.
TEST_F(Surface, PlacingLiveMusicFromTheLookMenuStartsTheDesktopPlayer)
{
    QuickPanelSurface& surface = surfaceWith({Module::music, Module::audio});
    // Built on simulated screens, windows and workspace, so starting the helper is counted by the
    // workspace and no process runs.
    DesktopMusicController player(DesktopMusicController::Platform{store, clock, *defaults, screens, &windows,
        &workspace, false, [] {}, QStringLiteral("42"), QStringLiteral("/opt/tallowmere/live-music"), 4242});
    // The panel gets a plain pointer to a local. It is taken back at the end of the test, because
    // the panel belongs to the fixture and outlives this player.
    panel->setDesktopMusic(&player);
    auto* look = surface.findChild<MusicAppearanceMenu*>(QStringLiteral("music-appearance-notch"));
    ASSERT_NE(look, nullptr);
    // Fills the rows by hand, as the menu has not been opened on screen.
    look->populate();
    QAction* place = test::row(*look->menu(), MusicAppearanceMenu::placeTitle);
    ASSERT_NE(place, nullptr);
    place->trigger();
    EXPECT_TRUE(player.enabled());
    // One press opens the helper once, not once for each view that learns of the change.
    EXPECT_EQ(workspace.helperOpenings(), 1);

    // Before music is connected the face offers the record: one button for assistive tools, whose
    // press places the player too, and the handle's menu.
    player.setEnabled(false);
    auto* record = surface.findChild<QWidget*>(QStringLiteral("notch-detach-record"));
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->findChild<RecordHandle*>(), nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(record);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), MusicAppearanceMenu::placeTitle);
    // Assistive tools meet a single button: the handle inside the record exists as a view but is
    // not offered as a second element.
    EXPECT_EQ(button->childCount(), 0);
    // Pressed through the accessibility interface, the way a screen reader would, without mouse
    // events.
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(player.enabled());
    const auto menu = record->findChild<RecordHandle*>()->menu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), MusicAppearanceMenu::placeTitle);
    // Must come before the player goes out of scope, or the panel would hold a pointer to a
    // destroyed object.
    panel->setDesktopMusic(nullptr);
}

// Choosing a colour while on another backdrop would have no visible effect, so the choice of a
// tint also switches the backdrop. Both keys are stored.
TEST_F(Surface, ChoosingATintStoresItAndSwitchesToTheTintBackdrop)
{
    // Written before the panel is built, which reads its backdrop from the key as it starts.
    defaults->setText(backdrops::backdropKey, QStringLiteral("glass"));
    QuickPanelSurface& surface = surfaceWith({Module::power});
    ASSERT_EQ(panel->backdrops().backdrop(), NotchBackdrop::glass);
    // Counts the change signals. The exact number so far does not matter, so it is noted below and
    // compared.
    QSignalSpy changed(&panel->backdrops(), &NotchBackdrops::backdropChanged);
    panel->backdrops().setBackdropTint(NotchTint::ocean);
    EXPECT_EQ(panel->backdrops().backdrop(), NotchBackdrop::tint);
    EXPECT_EQ(defaults->text(backdrops::tintKey), QStringLiteral("ocean"));
    EXPECT_EQ(defaults->text(backdrops::backdropKey), QStringLiteral("tint"));
    flush();
    EXPECT_EQ(surface.frame().outer, Frame::Outer::backdrop);
    EXPECT_EQ(ViewEnvironment::of(&surface).scheme, ColorScheme::dark);

    const qsizetype before = changed.count();
    // Removes the stored key while the backdrop in use stays tint. Setting the same backdrop again
    // must write the key back, but without a signal, as nothing changed for the views.
    defaults->remove(backdrops::backdropKey);
    panel->backdrops().setBackdrop(NotchBackdrop::tint);
    EXPECT_EQ(changed.count(), before);
    EXPECT_EQ(defaults->text(backdrops::backdropKey), QStringLiteral("tint"));
    // No stored picture: picture cannot be selected.
    panel->backdrops().setBackdrop(NotchBackdrop::picture);
    // The refused choice leaves the backdrop in use as it was and does not fall back to black.
    EXPECT_EQ(panel->backdrops().backdrop(), NotchBackdrop::tint);
}

// Twelve drawings, six looks in each of two finishes. Beyond the images, each tile must lie whole
// inside the panel with the right height, whichever body and backdrop is used.
TEST_F(Surface, RendersOfTheOpenPanel)
{
    power.setSources(std::vector<std::optional<platform::power::Description>>{battery(80)});
    power.setSmartBattery(QVariantMap{{platform::power::key::cycleCount, 312}});
    volumes.addVolume(QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("Startup"), 1000, 400, true});
    addOutput(QStringLiteral("Speakers"), 0.6f);
    struct Look {
        std::vector<Module> modules;
        NotchBackdrop backdrop;
        const char* name;
    } looks[] = {
        {{modules::instruments.begin(), modules::instruments.end()}, NotchBackdrop::black, "default"},
        {{Module::power, Module::storage}, NotchBackdrop::black, "two"},
        {{Module::timer, Module::weather, Module::reminders, Module::assistant}, NotchBackdrop::black, "services"},
        {{modules::instruments.begin(), modules::instruments.end()}, NotchBackdrop::tint, "tint"},
        {{modules::instruments.begin(), modules::instruments.end()}, NotchBackdrop::glass, "glass"},
        {{modules::instruments.begin(), modules::instruments.end()}, NotchBackdrop::picture, "picture"},
    };
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (const Look& look : looks) {
            // The backdrop key is set for each look before its panel is built, so no look inherits
            // the one before it.
            defaults->setText(backdrops::backdropKey, rawText(look.backdrop));
            QuickPanelSurface& surface = surfaceWith(look.modules);
            model->setFinish(finish);
            model->startObservingAudioOutput();
            startLoop();
            panel->placement().show(std::nullopt, std::nullopt);
            // Long enough for the opening motion to end, so the drawing shows the panel at full
            // scale and opacity.
            advance(0.2);
            flush();
            const Size size = panel->placement().panelSize();
            window().resize(int(size.width), int(size.height));
            flush();
            const QImage image = test::render(
                window(), QStringLiteral("notch-panel-%1-%2").arg(look.name, rawText(finish)), QColor(90, 110, 140));
            // The panel's own ground covers its middle.
            EXPECT_NE(test::pixel(image, image.width() / 2, image.height() - 6), QColor(90, 110, 140)) << look.name;
            // The surface has to fill the window, because the tile positions below are measured in
            // the window's coordinates.
            EXPECT_EQ(surface.size(), window().size());
            // Every tile stands whole inside the panel, its padding below it, and unclipped by the strip.
            const Frame f = surface.frame();
            // Nothing in the body may come closer to the window's edge than margin and padding
            // together.
            const int inset = int(f.margin + f.padding);
            for (const Module module : look.modules) {
                const auto* tile = surface.findChild<QWidget*>(QStringLiteral("tile-") + rawText(module));
                ASSERT_TRUE(tile) << look.name;
                SCOPED_TRACE(std::string(look.name) + " " + rawText(module).toStdString());
                const QRect placed(tile->mapTo(&window(), QPoint()), tile->size());
                // More than two modules form the strip with its compact height, and one or two
                // keep the grid's 192.
                EXPECT_EQ(placed.height(), look.modules.size() > 2 ? QuickPanelMetrics::compactHeight : 192);
                EXPECT_GE(placed.top(), inset);
                // QRect::bottom() is the last row inside the rectangle, so one is added to get the
                // edge itself before comparing.
                EXPECT_LE(placed.bottom() + 1, window().height() - inset);
                // The scroll area exists for the strip alone. A tile that reaches past its
                // viewport would be cut even though it lies inside the panel.
                if (const auto* strip = surface.findChild<QScrollArea*>(QStringLiteral("notch-compact-strip"))) {
                    const QRect shown(strip->viewport()->mapTo(&window(), QPoint()), strip->viewport()->size());
                    EXPECT_TRUE(shown.contains(placed)) << "the strip shows " << shown.height() << " points";
                }
            }
        }
}

// One pixel of the ground stands for the whole. It must change with the finish, the backdrop and
// the tint, and come back exactly when the choice is undone.
TEST_F(Surface, TheGroundFollowsFinishBackdropTintAndSize)
{
    QuickPanelSurface& surface = surfaceWith({Module::music, Module::audio});
    startLoop();
    panel->placement().show(std::nullopt, std::nullopt);
    advance(0.3);
    flush();
    // Left of the face, inside the panel's padding: only the ground is drawn there.
    const auto ground = [&] {
        // Flushed before each drawing, so a change made just before has reached the surface.
        flush();
        const QImage image = test::render(window(), QStringLiteral("notch-panel-ground"), QColor(90, 110, 140));
        return test::pixel(image, 6, image.height() / 2);
    };
    const QColor graphite = ground();
    EXPECT_NE(graphite, QColor(90, 110, 140));
    // The model's finish reaches the open panel and the strip.
    model->setFinish(VeskFinish::monochrome);
    EXPECT_NE(ground(), graphite);
    ASSERT_NE(panel->placement().bridgeWindow(), nullptr);
    // The strip at the notch is a separate window with an environment of its own. If the finish
    // did not reach it, the two would differ in colour side by side.
    EXPECT_EQ(ViewEnvironment::install(*panel->placement().bridgeWindow()).finish(), VeskFinish::monochrome);
    model->setFinish(VeskFinish::graphite);
    // The same pixel value as before, which shows that nothing of the monochrome ground was kept.
    EXPECT_EQ(ground(), graphite);
    panel->backdrops().setBackdropTint(NotchTint::violet);
    ASSERT_EQ(panel->backdrops().backdrop(), NotchBackdrop::tint);
    const QColor violet = ground();
    EXPECT_NE(violet, graphite);
    panel->backdrops().setBackdropTint(NotchTint::ocean);
    // The backdrop stays on tint between the two choices, so this catches a ground that is redrawn
    // on a new backdrop but not on a new colour.
    EXPECT_NE(ground(), violet);
    panel->backdrops().setBackdrop(NotchBackdrop::black);
    EXPECT_EQ(ground(), graphite);

    // A taller panel is drawn whole, down to its new bottom edge.
    window().resize(window().width(), window().height() + 40);
    flush();
    ASSERT_EQ(surface.height(), window().height());
    const QImage taller = test::render(window(), QStringLiteral("notch-panel-ground"), QColor(90, 110, 140));
    EXPECT_NE(test::pixel(taller, 6, taller.height() - 30), QColor(90, 110, 140));
}

// A reading repaints one view, and the tile's frame only beneath it: that part must be the very
// pixels of the frame drawn whole, at either pixel ratio, and a resized frame must be drawn anew.
TEST_F(Surface, ATileFramePaintedInPartsMatchesItsWholeDrawing)
{
    QuickPanelSurface& surface = surfaceWith({Module::power, Module::cpu});
    startLoop();
    panel->placement().show(std::nullopt, std::nullopt);
    advance(0.3);
    flush();
    auto* tile = surface.findChild<QWidget*>(QStringLiteral("tile-cpu"));
    ASSERT_NE(tile, nullptr);
    const QColor behind(90, 110, 140);
    // The frame alone, without its views.
    const auto draw = [&](qreal ratio, const QRegion& region) {
        QImage image((QSizeF(tile->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(behind);
        // The region lands where it stands in the tile.
        tile->render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
        return image;
    };
    for (const qreal ratio : {1.0, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage whole = draw(ratio, QRegion(tile->rect()));
        const int w = tile->width();
        const int h = tile->height();
        // The rounded corner with its border, the bottom edge, and an odd place inside.
        for (const QRect part : {QRect(0, 0, 17, 15), QRect(w - 23, h - 9, 23, 9), QRect(31, 47, 13, 7)}) {
            const QImage piece = draw(ratio, QRegion(part));
            // The part is in points and the image in pixels, so both corner and size are scaled:
            // 17 by 15 points become 34 by 30 pixels at a ratio of 2.
            const QRect pixels((QPointF(part.topLeft()) * ratio).toPoint(), (QSizeF(part.size()) * ratio).toSize());
            // bottom() and right() are the last pixels inside, hence the comparison with <=.
            // ASSERT ends the test at the first difference, which keeps one shifted edge from
            // filling the log.
            for (int y = pixels.top(); y <= pixels.bottom(); ++y)
                for (int x = pixels.left(); x <= pixels.right(); ++x)
                    ASSERT_EQ(piece.pixel(x, y), whole.pixel(x, y))
                        << x << "," << y << " of " << part.x() << "," << part.y();
        }
    }
    // Narrower: the right border follows the new edge, as the left one stands.
    tile->resize(tile->width() - 40, tile->height());
    const QImage narrower = draw(1, QRegion(tile->rect()));
    const int middle = tile->height() / 2;
    EXPECT_NE(test::pixel(narrower, 0, middle), behind);
    // Left border, right border and a point six in from the left: the borders must match each
    // other, and the fill between them must differ.
    EXPECT_EQ(test::pixel(narrower, narrower.width() - 1, middle), test::pixel(narrower, 0, middle));
    EXPECT_NE(test::pixel(narrower, narrower.width() - 1, middle), test::pixel(narrower, 6, middle));
}

// Follows openness from 0 to 1 on the manual clock. Scale and opacity are derived from it: shut,
// the panel is at 0.985 by 0.91 and fully transparent, and open, it is at full scale.
TEST_F(Surface, OpeningEasesOutOverAFractionOfASecondAndClosingFadesAndShrinks)
{
    platform::appearance::SimulatedDesktopAppearance desktop;
    QuickPanelSurface& surface = surfaceWith({Module::power});
    ViewEnvironment::install(window(), &desktop);
    // The compact mode is the shut state. Advancing lets a closing motion run out, so the test
    // starts from rest.
    panel->placement().setMode(QuickPanelController::Mode::compact);
    advance(0.2);
    ASSERT_EQ(surface.openness(), 0);
    EXPECT_DOUBLE_EQ(surface.scaleX(), 0.985);
    EXPECT_DOUBLE_EQ(surface.scaleY(), 0.91);
    EXPECT_EQ(surface.opacity(), 0);

    panel->placement().setMode(QuickPanelController::Mode::pinned);
    advance(0.075);
    // Past the straight line halfway through: the motion slows toward its end.
    EXPECT_GT(surface.openness(), 0.5);
    EXPECT_LT(surface.openness(), 1);
    EXPECT_GT(surface.scaleY(), 0.91);
    EXPECT_LT(surface.scaleY(), 1);
    EXPECT_TRUE(surface.animating());
    // The fade is done by a graphics effect, which must be enabled while the panel moves.
    ASSERT_TRUE(surface.graphicsEffect());
    EXPECT_TRUE(surface.graphicsEffect()->isEnabled());

    // Turning back midway goes on from where the panel is.
    const double midway = surface.openness();
    panel->placement().setMode(QuickPanelController::Mode::compact);
    // A single frame after the turn, the value is a little lower but not at an end. A motion
    // restarted from fully open or shut would jump here.
    advance(platform::clock::ManualClock::frameInterval);
    EXPECT_LT(surface.openness(), midway);
    EXPECT_GT(surface.openness(), 0);
    // Enough to finish the way back, after which the motion must also report that it has stopped.
    advance(0.16);
    EXPECT_EQ(surface.openness(), 0);
    EXPECT_FALSE(surface.animating());

    panel->placement().setMode(QuickPanelController::Mode::pinned);
    advance(0.2);
    EXPECT_EQ(surface.openness(), 1);
    EXPECT_DOUBLE_EQ(surface.scaleX(), 1);
    EXPECT_FALSE(surface.animating());
    // At rest open, the tiles paint directly, not through an offscreen copy on every repaint.
    EXPECT_FALSE(surface.graphicsEffect()->isEnabled());
}

// The clock is not advanced after either change: with reduced motion the end state has to be there
// as soon as the mode is set. The shut scale is the same as at the end of an animated closing.
TEST_F(Surface, UnderReduceMotionThePanelJumpsOpenAndShut)
{
    platform::appearance::SimulatedDesktopAppearance desktop;
    // Set before the desktop is installed in the window's environment, so the first change of mode
    // already finds it.
    desktop.setReduceMotion(true);
    QuickPanelSurface& surface = surfaceWith({Module::power});
    ViewEnvironment::install(window(), &desktop);
    panel->placement().setMode(QuickPanelController::Mode::pinned);
    EXPECT_EQ(surface.openness(), 1);
    EXPECT_FALSE(surface.animating());
    panel->placement().setMode(QuickPanelController::Mode::compact);
    EXPECT_EQ(surface.openness(), 0);
    EXPECT_DOUBLE_EQ(surface.scaleY(), 0.91);
    EXPECT_FALSE(surface.animating());
}

// Blurring is done by the window system and has to be asked for by the window. The simulated
// windows record the request, which must follow each switch at once and be withdrawn again, as no
// flush comes between.
TEST_F(Surface, OnlyTheGlassBackdropAsksForABlurBehindThePanel)
{
    defaults->setText(backdrops::backdropKey, QStringLiteral("glass"));
    surfaceWith({Module::power});
    EXPECT_TRUE(windows.traits(window()).blursBehind);
    panel->backdrops().setBackdropTint(NotchTint::ocean);
    EXPECT_FALSE(windows.traits(window()).blursBehind);
    panel->backdrops().setBackdrop(NotchBackdrop::glass);
    EXPECT_TRUE(windows.traits(window()).blursBehind);
    panel->backdrops().setBackdrop(NotchBackdrop::black);
    EXPECT_FALSE(windows.traits(window()).blursBehind);
}

// Two kinds of entry go into the shelf, a web link and a local file, and both must count.
TEST_F(Surface, PocketOpensTheShelfInsideThePanel)
{
    QuickPanelSurface& surface = surfaceWith({Module::power, Module::storage});
    panel->pocket().add(QUrl(QStringLiteral("https://example.org/page")));
    const QString notes = test::TestEnvironment::current().home() + QStringLiteral("/notes.txt");
    // The file is really written, in the home folder of the test environment, so the entry points
    // to something that exists.
    AtomicFile::write(notes, "notes");
    panel->pocket().add(QUrl::fromLocalFile(notes));
    panel->commands().togglePocket();
    advance(0.2);
    flush();
    ASSERT_EQ(surface.body(), Body::pocket);
    // Read after the Pocket has opened, so it is the size wanted for the shelf and not for the
    // tiles.
    const Size size = panel->placement().panelSize();
    window().resize(int(size.width), int(size.height));
    flush();
    const auto* shelf = surface.findChild<PocketView*>();
    ASSERT_NE(shelf, nullptr);
    // Two entries against the shelf's limit of twenty.
    EXPECT_EQ(shelf->count(), QStringLiteral("2/20"));
    const QRect placed(shelf->mapTo(&window(), QPoint()), shelf->size());
    EXPECT_TRUE(window().rect().contains(placed));
    test::render(window(), QStringLiteral("notch-panel-pocket"), QColor(90, 110, 140));
}

// The header's window buttons are enabled: the camera mirror's, the assistant's and the Pocket's.
TEST_F(Surface, TheWindowButtonsAreEnabled)
{
    QuickPanelSurface& surface = surfaceWith({Module::power});
    auto* mirror = shown<QAbstractButton>(surface, QStringLiteral("notch-mirror"));
    ASSERT_NE(mirror, nullptr);
    EXPECT_TRUE(mirror->isEnabled());
    auto* assistant = shown<QAbstractButton>(surface, QStringLiteral("notch-ask-claude"));
    ASSERT_NE(assistant, nullptr);
    EXPECT_TRUE(assistant->isEnabled());
    auto* pocket = shown<QAbstractButton>(surface, QStringLiteral("notch-pocket"));
    ASSERT_NE(pocket, nullptr);
    EXPECT_TRUE(pocket->isEnabled());
}

// The open panel's header tells why the mirror did not open, at its button (this panel has no camera).
TEST_F(Surface, TheCameraButtonTellsWhyTheMirrorDidNotOpen)
{
    QuickPanelSurface& surface = surfaceWith({Module::power});
    panel->placement().show(std::nullopt, std::nullopt);
    advance(0.2);
    flush();
    auto* mirror = shown<QAbstractButton>(surface, QStringLiteral("notch-mirror"));
    ASSERT_NE(mirror, nullptr);
    ASSERT_TRUE(mirror->isVisible());
    // Twice, because a second failure has to give its reason again and not stay silent after the
    // first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // Cleared before the press, so a tip that shows afterwards was put up by this attempt.
        QToolTip::hideText();
        mirror->click();
        EXPECT_FALSE(panel->commands().cameraMirror().isOpen());
        EXPECT_TRUE(QToolTip::isVisible());
        EXPECT_EQ(QToolTip::text(), QStringLiteral("No camera is available."));
    }
    // The tooltip is shared by the whole application. Hiding it keeps it from being taken for one
    // of a later test's own.
    QToolTip::hideText();
}
