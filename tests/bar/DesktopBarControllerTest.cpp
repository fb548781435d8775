// The Desktop Bar's controller on simulated backends and the manual clock: its edits, its restore,
// its storage and the notices that show and hide the bar.
#include "tests/bar/BarFixture.h"

#include <cmath>
#include <limits>

using namespace vesk;
using namespace vesk::test;
using M = DesktopBarModule;

namespace {

// Builds distinct pins whose ids are padded with x up to idLength: index 12 at length 8 gives
// "app12xxx". Ids already longer are not cut. A pin depends on its index and length but not on the
// count, so pins(32) equals the first 32 of pins(40).
std::vector<AppShortcut> pins(int count, int idLength = 8)
{
    std::vector<AppShortcut> out;
    for (int i = 0; i < count; ++i)
        out.push_back({QStringLiteral("app%1").arg(i).leftJustified(idLength, QLatin1Char('x')),
            QStringLiteral("App %1").arg(i)});
    return out;
}

} // namespace

// Most tests here store a record, install a bar that loads it, attach a spy, make one edit and
// then compare the bar's state, the stored record and the number of notices. The spy comes after
// the installation so that loading is not counted as an edit.
class BarController : public BarFixture {};

TEST_F(BarController, RestoreCleansInItsOrderAndSaves)
{
    // Both functions start from a default record: one makes the input, the other states what
    // should be left after cleaning.
    struct Case {
        const char* what;
        std::function<void(DesktopBarConfiguration&)> given;
        std::function<void(DesktopBarConfiguration&)> expected;
    };
    // The cleaning either drops, cuts or clamps, and a record is never refused as a whole. Where
    // ids or modules repeat, the first one wins along with its name.
    const std::vector<Case> cases{
        {"an empty module list becomes clock alone", [](auto& c) { c.modules = {}; },
            [](auto& c) { c.modules = {M::clock}; }},
        {"repeated modules keep their first place",
            [](auto& c) {
                c.modules = {M::music, M::clock, M::music};
            },
            [](auto& c) {
                c.modules = {M::music, M::clock};
            }},
        {"dock mode puts apps first",
            [](auto& c) {
                c.mode = DesktopBarMode::dock;
                c.modules = {M::clock, M::music};
            },
            [](auto& c) {
                c.mode = DesktopBarMode::dock;
                // Apps is missing from the list, so dock mode inserts it at the front and the rest
                // keep their order.
                c.modules = {M::apps, M::clock, M::music};
            }},
        {"dock mode keeps apps where it stands",
            [](auto& c) {
                c.mode = DesktopBarMode::dock;
                c.modules = {M::clock, M::apps};
            },
            [](auto& c) {
                c.mode = DesktopBarMode::dock;
                // Apps is already present in second place, and dock mode does not move it.
                c.modules = {M::clock, M::apps};
            }},
        {"40 pins keep the first 32", [](auto& c) { c.pins = pins(40); }, [](auto& c) { c.pins = pins(32); }},
        {"a 256-character id is dropped, 255 kept",
            [](auto& c) {
                // The two ids also differ in their number, app0 and app1, so the first is dropped
                // for its length and not as a repeat.
                c.pins = {pins(1, 256)[0], pins(2, 255)[1]};
            },
            [](auto& c) { c.pins = {pins(2, 255)[1]}; }},
        {"empty and repeated ids are dropped",
            [](auto& c) {
                c.pins = {{QString(), QStringLiteral("None")}, {QStringLiteral("a"), QStringLiteral("A")},
                    {QStringLiteral("a"), QStringLiteral("Again")}};
            },
            [](auto& c) {
                c.pins = {{QStringLiteral("a"), QStringLiteral("A")}};
            }},
        {"names are cut to 80 characters",
            [](auto& c) {
                c.pins = {{QStringLiteral("a"), QString(100, QLatin1Char('n'))}};
            },
            [](auto& c) {
                c.pins = {{QStringLiteral("a"), QString(80, QLatin1Char('n'))}};
            }},
        {"scale 3 stores 1.6", [](auto& c) { c.scale = 3; }, [](auto& c) { c.scale = 1.6; }},
        {"scale 0.1 stores 0.65", [](auto& c) { c.scale = 0.1; }, [](auto& c) { c.scale = 0.65; }},
        {"no scale stores 1", [](auto&) {}, [](auto&) {}},
        {"the other fields are copied",
            [](auto& c) {
                c.placement = DesktopBarPlacement::free;
                c.display = DesktopBarDisplay::primary;
                c.anchor = DeskDisplayAnchor{QStringLiteral("X"), 0.2, 0.3};
                c.orientation = DesktopBarOrientation::vertical;
            },
            [](auto& c) {
                c.placement = DesktopBarPlacement::free;
                c.display = DesktopBarDisplay::primary;
                c.anchor = DeskDisplayAnchor{QStringLiteral("X"), 0.2, 0.3};
                c.orientation = DesktopBarOrientation::vertical;
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopBarConfiguration given;
        c.given(given);
        DesktopBarConfiguration expected;
        // A restore stores a scale of 1 where none was given. Setting it before the case's own
        // changes lets cases about other fields leave it out, while the scale cases overwrite it
        // with 1.6 or 0.65.
        expected.scale = 1;
        c.expected(expected);
        if (!expected.scale)
            expected.scale = 1;
        DesktopBarController& bar = installBar();
        QSignalSpy edited(&bar, &DesktopBarController::userEdited);
        // The restore replaces the whole record, so nothing saved by the case before may show in
        // the result.
        bar.restoreConfiguration(given);
        EXPECT_EQ(bar.sceneConfiguration(), expected);
        EXPECT_EQ(stored(), expected);
        // One restore is one edit, however many fields had to be cleaned.
        EXPECT_EQ(edited.count(), 1);
    }
}

TEST_F(BarController, ToggleAndMoveKeepTheListsRules)
{
    // The saves flag says whether the edit should be announced, which an unchanged list by itself
    // would not show.
    struct Case {
        const char* what;
        DesktopBarMode mode;
        std::vector<M> modules;
        std::function<void(DesktopBarController&)> edit;
        std::vector<M> expected;
        bool saves;
    };
    const std::vector<M> four{M::apps, M::music, M::sound, M::clock};
    // A move takes the module out and puts it back further along; it does not swap. Moving apps by
    // two turns apps, music, sound, clock into music, sound, apps, clock, where a swap would put
    // sound first. The last module cannot be switched off, nor can apps in dock mode, and such
    // refused edits save nothing.
    const std::vector<Case> cases{
        {"toggling a shown module removes it", DesktopBarMode::desktop, four, [](auto& b) { b.toggle(M::music); },
            {M::apps, M::sound, M::clock}, true},
        {"toggling a hidden module appends it", DesktopBarMode::desktop, four, [](auto& b) { b.toggle(M::smart); },
            {M::apps, M::music, M::sound, M::clock, M::smart}, true},
        {"the only module stays", DesktopBarMode::desktop, {M::clock}, [](auto& b) { b.toggle(M::clock); }, {M::clock},
            false},
        {"apps stays in dock mode", DesktopBarMode::dock, four, [](auto& b) { b.toggle(M::apps); }, four, false},
        {"apps goes in desktop mode", DesktopBarMode::desktop, four, [](auto& b) { b.toggle(M::apps); },
            {M::music, M::sound, M::clock}, true},
        {"the last moves no further", DesktopBarMode::desktop, four, [](auto& b) { b.move(M::clock, 1); }, four, false},
        {"the second moves first", DesktopBarMode::desktop, four, [](auto& b) { b.move(M::music, -1); },
            {M::music, M::apps, M::sound, M::clock}, true},
        {"a move by two", DesktopBarMode::desktop, four, [](auto& b) { b.move(M::apps, 2); },
            {M::music, M::sound, M::apps, M::clock}, true},
        {"a move by nothing", DesktopBarMode::desktop, four, [](auto& b) { b.move(M::apps, 0); }, four, false},
        {"a move of a hidden module", DesktopBarMode::desktop, four, [](auto& b) { b.move(M::smart, -1); }, four,
            false},
        {"dock mode puts apps in front", DesktopBarMode::desktop, {M::clock, M::music},
            [](auto& b) { b.setMode(DesktopBarMode::dock); }, {M::apps, M::clock, M::music}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopBarConfiguration start;
        start.mode = c.mode;
        start.modules = c.modules;
        // Stored before the bar is made, so the case starts from exactly these modules and this
        // mode.
        store(start);
        DesktopBarController& bar = installBar();
        QSignalSpy edited(&bar, &DesktopBarController::userEdited);
        c.edit(bar);
        EXPECT_EQ(bar.modules(), c.expected);
        // Catches an edit that leaves the list as it was but still saves it.
        EXPECT_EQ(edited.count(), c.saves ? 1 : 0);
    }
}

TEST_F(BarController, SettersNotifyAndStore)
{
    DesktopBarController& bar = installBar();
    QSignalSpy changed(&bar, &DesktopBarController::configurationChanged);
    bar.setPlacement(DesktopBarPlacement::center);
    EXPECT_EQ(changed.count(), 1) << "setters announce an unchanged value too";

    // Infinity is ignored, not clamped to 1.6 as a large finite number would be. NaN has to be
    // caught as well, since it compares false with both ends of the range.
    bar.setScale(std::numeric_limits<double>::infinity());
    bar.setScale(std::nan(""));
    EXPECT_EQ(changed.count(), 1);
    // The stored record still has no scale at all, so neither refused value reached it in any
    // form.
    EXPECT_FALSE(stored()->scale);
    bar.setScale(2);
    EXPECT_EQ(bar.scale(), 1.6);
    EXPECT_EQ(stored()->scale, 1.6);

    // A restore of the record it holds stores it without a notice.
    changed.clear();
    // The scale was set just above, so cleaning finds nothing to change. A record without a scale
    // would gain a 1 here and so differ from the one held.
    bar.restoreConfiguration(bar.sceneConfiguration());
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(BarController, ADisplayChoiceDropsAFreeBarsAnchor)
{
    // A free bar anchored near a corner, so that a return to the centre is plain to see in its
    // frame.
    store(shown([](auto& c) {
        c.placement = DesktopBarPlacement::free;
        c.anchor = DeskDisplayAnchor{laptop().id, 0.1, 0.9};
    }));
    DesktopBarController& bar = installBar();
    QSignalSpy edited(&bar, &DesktopBarController::userEdited);
    bar.setDisplay(DesktopBarDisplay::notch);
    EXPECT_EQ(edited.count(), 0) << "the display shown already";
    EXPECT_EQ(bar.placement(), DesktopBarPlacement::free);

    bar.setDisplay(DesktopBarDisplay::primary);
    // Display, placement and anchor change together in one edit, so no record is announced with
    // the new display and the old anchor.
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(bar.placement(), DesktopBarPlacement::center);
    EXPECT_FALSE(bar.anchor());
    // The bar is centred: 389 plus half of 662 is 720, the middle of a width of 1440.
    EXPECT_EQ(bar.deskFrame(), Rect::make(389, 33, 662, 64));
}

TEST_F(BarController, AnUndecodableRecordGivesTheDefaultsAndIsKeptOnce)
{
    vesk::test::ExpectedWarnings warnings("vesk.bar");
    // This is valid JSON but lacks required keys such as pins, so the record as a whole does not
    // decode. The defaults then apply in full, and the true given for enabled is not picked out of
    // it.
    defaults->setData(DesktopBarController::key, "{\"enabled\":true}");
    makeBar();
    EXPECT_EQ(bar().sceneConfiguration(), DesktopBarConfiguration{});
    // The original bytes are copied as they are to a second key, where they outlast the save that
    // later replaces the record.
    EXPECT_EQ(
        defaults->data(DesktopBarController::key + QStringLiteral("-unreadable")), QByteArray("{\"enabled\":true}"));
    EXPECT_EQ(defaults->data(DesktopBarController::key), QByteArray("{\"enabled\":true}")) << "kept until a save";
    // The second bar meets the same bytes under the main key, and the count below shows that it
    // does not warn again.
    makeBar();
    EXPECT_EQ(warnings.count(), 1);
    bar().setEnabled(true);
    EXPECT_EQ(stored()->enabled, true);
}

TEST_F(BarController, AStoredScaleOutOfRangeIsHeldInRangeUntilTheNextSave)
{
    // Two values below the range and one above it. Zero and a negative number would otherwise give
    // a bar without a usable size, which the width checks below rule out.
    for (const double scale : {0.0, -3.0, 40.0}) {
        SCOPED_TRACE(scale);
        auto c = shown([scale](auto& c) { c.scale = scale; });
        store(c);
        DesktopBarController& bar = installBar();
        // 40 comes down to 1.6, while 0 and -3 come up to 0.65.
        EXPECT_EQ(bar.scale(), scale > 1 ? 1.6 : 0.65);
        ASSERT_TRUE(bar.deskFrame());
        EXPECT_GT(bar.deskFrame()->size.width, 0);
        EXPECT_GT(bar.window()->face().width(), 0);
        // The clamped scale lives in the bar alone; the record keeps the value it had until an
        // edit saves it.
        EXPECT_EQ(stored(), c) << "nothing written at load";
    }
}

TEST_F(BarController, SleepAndTheSessionHideTheBarEvenWhileItWasOff)
{
    DesktopBarController& bar = installBar();
    // The screens go to sleep while the bar is still off. The controller has to note this even
    // then, or switching on would show the bar on a sleeping screen.
    wake.sleepScreens();
    bar.setEnabled(true);
    EXPECT_TRUE(bar.sleeping());
    // Either no window yet or a hidden one will do, so the pointer is tested first.
    EXPECT_FALSE(bar.window() && bar.window()->isVisible());
    EXPECT_TRUE(model->desktopBarModules().empty());
    wake.wakeScreens();
    ASSERT_TRUE(bar.window());
    EXPECT_TRUE(bar.window()->isVisible());
    // Compared as a set, so the model is asked which modules are shown and not in what order.
    EXPECT_EQ(model->desktopBarModules(), (std::set{M::apps, M::music, M::sound, M::clock}));

    wake.resignSession();
    EXPECT_FALSE(bar.window()->isVisible());
    // Remembered in order to prove that the same window returns, unlike after switching off, which
    // releases it.
    DesktopBarPanel* kept = bar.window();
    wake.activateSession();
    EXPECT_EQ(bar.window(), kept) << "hiding for the session keeps the window";
    EXPECT_TRUE(bar.window()->isVisible());
}

TEST_F(BarController, AScreenChangeLooksAgainAfterItSettles)
{
    store(shown([](auto&) {}));
    DesktopBarController& bar = installBar();
    QSignalSpy updates(&bar, &DesktopBarController::windowUpdated);
    // Each change updates the window at once and also starts a wait for a second look. The two
    // changes are half a second apart, so the second comes while the first wait is still running.
    screens.changeDisplay(laptop().id, [](auto& s) { s.visibleFrame = Rect::make(0, 30, 1440, 870); });
    advance(0.5);
    screens.changeDisplay(laptop().id, [](auto& s) { s.visibleFrame = Rect::make(0, 25, 1440, 875); });
    EXPECT_EQ(updates.count(), 2);
    // This is 1.29 seconds after the first change, when its own wait would have run out, but 0.79
    // after the second. The next step reaches 0.81 and the single late update arrives.
    advance(0.79);
    EXPECT_EQ(updates.count(), 2) << "the first settle was cancelled by the second change";
    advance(0.02);
    EXPECT_EQ(updates.count(), 3);
    advance(5);
    // The second look happens once and does not start another wait.
    EXPECT_EQ(updates.count(), 3);
}

TEST_F(BarController, AFullScreenWindowHidesTheBarAndLeavingShowsIt)
{
    store(shown([](auto&) {}));
    DesktopBarController& bar = installBar();
    ASSERT_TRUE(bar.window()->isVisible());
    // The window is hidden but kept, since the line below still reads through its pointer.
    fullScreenWindow(true);
    EXPECT_FALSE(bar.window()->isVisible());
    EXPECT_TRUE(model->desktopBarModules().empty());
    fullScreenWindow(false);
    EXPECT_TRUE(bar.window()->isVisible());
}

TEST_F(BarController, SwitchingOffReleasesTheWindowAndOnMakesANewOne)
{
    store(shown([](auto&) {}));
    DesktopBarController& bar = installBar();
    ASSERT_TRUE(bar.window());
    // A QPointer becomes null when its object is destroyed, so it can tell a deleted window from
    // one the bar has merely let go of.
    QPointer<DesktopBarPanel> first = bar.window();
    bar.setEnabled(false);
    EXPECT_FALSE(bar.window());
    // The bar gives up its pointer at once, but the window is deleted later through a posted
    // event. That event is sent by hand because the test does not return to an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    EXPECT_TRUE(model->desktopBarModules().empty());
    bar.setEnabled(true);
    ASSERT_TRUE(bar.window());
    EXPECT_TRUE(bar.window()->isVisible());
}

TEST_F(BarController, WithoutAUsableScreenTheBarHides)
{
    store(shown([](auto&) {}));
    // Each case spoils one property of an otherwise usable screen, so either one alone must be
    // enough to hide the bar.
    for (const auto& [what, change] :
        std::vector<std::pair<const char*, std::function<void(platform::screens::Screen&)>>>{
            {"no display number", [](auto& s) { s.displayNumber = 0; }},
            {"an empty visible frame", [](auto& s) { s.visibleFrame = Rect{}; }}}) {
        SCOPED_TRACE(what);
        // A new copy for each case, so the fault of the first does not carry over into the second.
        auto s = laptop();
        change(s);
        screens.setDisplays({s});
        // Installed after the displays are set, so the bar meets the unusable screen from its very
        // start.
        DesktopBarController& bar = installBar();
        EXPECT_FALSE(bar.window() && bar.window()->isVisible());
        EXPECT_TRUE(model->desktopBarModules().empty());
    }
    // With no display at all there is not even a screen to examine, and the bar must still install
    // without showing a window.
    screens.setDisplays({});
    DesktopBarController& bar = installBar();
    EXPECT_FALSE(bar.window() && bar.window()->isVisible());
}
