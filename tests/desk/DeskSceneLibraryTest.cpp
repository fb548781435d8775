/*
 * Drives a DeskSceneLibrary against live owners: the player, the bar, the notch, the companion,
 * the dials and the finish. A desk is read into a DeskArrangement, applied back, filed per notch
 * layout, carried in a layout file, or put back whole by a checkpoint or the edit history. The
 * tests change the owners or the store directly and read the outcome through live(), the store or
 * the library's memory. Where owners react later, settle() has to run before the checks. Stored
 * presets and memory are put in place before installDesk(), so that the desk starts from them.
 */
#include "app/dashboard/DeskStarter.h"
#include "app/desk/DeskSceneLibrary.h"
#include "app/desktop-music/PlayerPlacement.h"
#include "app/mydesk/DeskEditHistory.h"
#include "shared/VeskError.h"

#include "tests/desk/DeskFixture.h"
#include "tests/support/ThrownMessage.h"

#include <QSignalSpy>

#include <functional>

namespace vesk::test {
namespace {

// Adds nothing to the fixture but a suite name. The free function layoutFile() calls
// distinctDesk() through it without an object, so that helper has to stay static and public.
class SceneLibrary : public DeskFixture {};

// With the panel alone installed, capturing gives nullopt, applying is silently ignored, and only
// an import reports a failure by throwing.
TEST_F(SceneLibrary, NothingIsCapturedOrAppliedUntilTheOwnersAreAttached)
{
    installPanel();
    DeskSceneLibrary& scenes = panel->deskScenes();
    EXPECT_EQ(scenes.snapshot(), std::nullopt);
    EXPECT_EQ(scenes.exported(), std::nullopt);
    EXPECT_EQ(DeskCheckpoint::capture(*panel), std::nullopt);
    const VeskFinish finish = model->finish();
    DeskArrangement desk;
    // Picks whichever finish is not the current one. Applying the finish already in use would
    // leave the check below true even if apply() had worked.
    desk.finish = finish == VeskFinish::graphite ? VeskFinish::monochrome : VeskFinish::graphite;
    scenes.apply(desk);
    EXPECT_EQ(model->finish(), finish);
    EXPECT_EQ(thrownMessage([&] { scenes.importFile("{}"); }), DeskSceneLibrary::notALayout);
}

// The player's values go straight into the store without its setters, so finding them in the
// snapshot shows that the store is what gets read for them.
TEST_F(SceneLibrary, ASnapshotReadsTheStoreFirstAndEveryOwner)
{
    installDesk();
    ASSERT_TRUE(store.write(DesktopMusicLayout::sleeve, Key::layout));
    ASSERT_TRUE(store.write(QStringLiteral("{100, 200}"), Key::position));
    ASSERT_TRUE(store.write(true, Key::enabled));
    ASSERT_TRUE(store.write(1.1, Key::scale));
    panel->pet().setBubbles(false);
    panel->setNotchEnabled(false);
    // The first dial is set to gpu so that the check on front() also covers the order of the
    // dials, not only which ones there are.
    model->restoreDeskDials({Module::gpu, Module::cpu});

    const DeskArrangement desk = live();
    EXPECT_EQ(desk.playerLayout, DesktopMusicLayout::sleeve);
    EXPECT_EQ(desk.playerPosition, QStringLiteral("{100, 200}"));
    EXPECT_TRUE(desk.playerEnabled);
    EXPECT_EQ(desk.playerScale, 1.1);
    EXPECT_FALSE(desk.speech);
    EXPECT_EQ(desk.notchEnabled, false);
    EXPECT_EQ(desk.bar, panel->desktopBar().sceneConfiguration());
    EXPECT_EQ(desk.dials, model->overviewLayout().modules());
    EXPECT_EQ(desk.dials->front(), Module::gpu);
    EXPECT_EQ(desk.finish, model->finish());
    EXPECT_EQ(desk.dashboard, std::nullopt) << "no dashboard window is open";
    // The anchor of the player's origin on the screen holding its centre, for its stored size.
    const auto screen = screens.screens().front();
    EXPECT_EQ(
        desk.displayAnchor, DeskDisplayAnchor::make(screen.id, Point{100, 200}, player->size(), screen.visibleFrame));

    // A position off every screen borrows the anchor remembered with that very position.
    ASSERT_TRUE(store.write(QStringLiteral("{9000, 9000}"), Key::position));
    DeskSceneMemory memory;
    DeskArrangement remembered = desk;
    remembered.playerPosition = QStringLiteral("{9000, 9000}");
    // The id belongs to no connected display, so this anchor can only be found again by way of the
    // memory, not worked out from a screen.
    remembered.displayAnchor = DeskDisplayAnchor{QStringLiteral("HDMI-9"), 0.5, 1};
    memory.arrangements[DeskSceneMemory::manualKey] = remembered;
    library().restoreMemory(memory);
    EXPECT_EQ(live().displayAnchor, remembered.displayAnchor);
    // One point to the right of the remembered position is enough to lose the anchor: the stored
    // text has to match the remembered one, not merely lie near it.
    ASSERT_TRUE(store.write(QStringLiteral("{9001, 9000}"), Key::position));
    EXPECT_EQ(live().displayAnchor, std::nullopt);
}

TEST_F(SceneLibrary, ApplyingPutsEachPartBackInItsOrder)
{
    installDesk();
    std::vector<QString> order;
    // Makes a slot that writes down a part's name, leaving out a repeat of the last entry. Two bar
    // signals in a row give one "bar", while bar, notch, bar gives three entries, so the list
    // shows the order of the parts and not how often each one signals. The pointer may be captured
    // because the names are string literals.
    const auto note = [&order](const char* what) {
        return [&order, what] {
            if (order.empty() || order.back() != QLatin1String(what))
                order.push_back(QLatin1String(what));
        };
    };
    QObject::connect(player.get(), &DesktopMusicController::layoutChanged, note("player layout"));
    QObject::connect(player.get(), &DesktopMusicController::scaleChanged, note("player scale"));
    QObject::connect(&model->services(), &PanelServices::desktopMusicAppearanceChanged, note("player artwork"));
    QObject::connect(player.get(), &DesktopMusicController::enabledChanged, note("player on"));
    QObject::connect(&panel->desktopBar(), &DesktopBarController::configurationChanged, note("bar"));
    QObject::connect(panel.get(), &QuickPanelController::showsNotchTabChanged, note("notch"));
    QObject::connect(&panel->placement(), &NotchPlacement::displayChanged, note("notch display"));
    QObject::connect(&model->services(), &PanelServices::notchMusicAppearanceChanged, note("notch artwork"));
    QObject::connect(model.get(), &VeskModel::overviewLayoutChanged, note("dials"));
    QObject::connect(model.get(), &VeskModel::finishChanged, note("finish"));
    // The companion has one signal for all its preferences, so the last seen bubble setting is
    // kept here to tell a change of bubbles from the rest.
    bool bubbles = panel->pet().bubblesEnabled();
    QObject::connect(&panel->pet(), &DeskCompanion::preferencesChanged, [&] {
        // std::exchange hands back the old setting while storing the new one. Going from true to
        // false compares true with false and notes "bubbles"; a signal that leaves the setting
        // alone compares equal values and notes "pet".
        if (std::exchange(bubbles, panel->pet().bubblesEnabled()) != panel->pet().bubblesEnabled())
            note("bubbles")();
        else
            note("pet")();
    });

    DeskArrangement desk = distinctDesk();
    // The list below expects "player on", which takes a real change of the enabled state.
    desk.playerEnabled = true;
    library().apply(desk);
    settle();

    // The whole list is compared, so a part that signals again after another one has started adds
    // an entry and fails the test, just as a swapped pair does.
    const std::vector<QString> expected{QStringLiteral("player layout"), QStringLiteral("player scale"),
        QStringLiteral("player artwork"), QStringLiteral("player on"), QStringLiteral("bar"), QStringLiteral("notch"),
        QStringLiteral("notch display"), QStringLiteral("notch artwork"), QStringLiteral("dials"),
        QStringLiteral("finish"), QStringLiteral("pet"), QStringLiteral("bubbles")};
    EXPECT_EQ(order, expected);
    // The player moved once to the stored position, switched on after it.
    EXPECT_EQ(store.read<QString>(Key::position), desk.playerPosition);
    // The position is held in two places, as plain text and as the origin of a placement request.
    // Both have to name the same point.
    const auto placement = store.read<PlayerPlacement>(Key::placement);
    ASSERT_TRUE(placement);
    EXPECT_EQ(placement->origin, desk.playerPosition);
    EXPECT_TRUE(player->enabled());
    EXPECT_EQ(panel->pet().skin(), CompanionSkin::clover);
    EXPECT_EQ(panel->pet().selected(), CompanionDestination::notch());
    EXPECT_TRUE(panel->pet().enabled());

    // Applying what was captured changes nothing more.
    const DeskArrangement captured = live();
    // Emptied so that a "dials" entry found afterwards can only come from the second apply. Of all
    // the parts, only the dials are checked here for staying silent when nothing differs.
    order.clear();
    library().apply(captured);
    settle();
    EXPECT_EQ(live(), captured);
    EXPECT_TRUE(std::ranges::find(order, QStringLiteral("dials")) == order.end());
}

TEST_F(SceneLibrary, AnAppliedDeskFillsGapsAsTheOwnersWouldAndKeepsWhatItCannotPlace)
{
    installDesk();
    // For each row, edit alters the desk to be applied, before prepares the owners or the store,
    // and check looks at the outcome. One installed desk serves the whole table, so a row that
    // depends on a starting state sets it in before instead of counting on the previous row.
    struct Case {
        const char* name;
        std::function<void(DeskArrangement&)> edit;
        std::function<void()> before;
        std::function<void()> check;
    };
    // A fresh id, so no widget area on the panel can match it.
    const QUuid gone = QUuid::createUuid();
    const Case cases[] = {
        {"no scale means 1", [](auto& d) { d.playerScale.reset(); }, [this] { player->setScale(0.9); },
            [this] { EXPECT_EQ(player->scale(), 1.0); }},
        {"an anchor on a display that is not connected uses the stored position",
            [](auto& d) {
                d.playerPosition = QStringLiteral("{40, 30}");
                // The display is not connected, so the fractions have nothing to refer to and the
                // plain position has to be used as it stands.
                d.displayAnchor = DeskDisplayAnchor{QStringLiteral("HDMI-9"), 1, 1};
            },
            [] {}, [this] { EXPECT_EQ(store.read<QString>(Key::position), QStringLiteral("{40, 30}")); }},
        {"an anchor on a connected display places the player by its fractions",
            [this](auto& d) {
                d.playerPosition = QStringLiteral("{40, 30}");
                // The position is the same as in the row above, but now the anchor's display
                // exists. The anchor then wins over {40, 30}.
                d.displayAnchor = DeskDisplayAnchor{screens.screens().front().id, 1, 0};
            },
            [] {},
            [this] {
                const Rect visible = screens.screens().front().visibleFrame;
                // Fraction 1 across means the rightmost origin at which the player still fits, and
                // fraction 0 means the frame's minY. With a visible frame ending at 1440 and a
                // player 300 wide, x is 1140. The result is compared as text, so it goes through
                // the same point format as the stored value.
                const Point at{std::round(visible.maxX() - player->size().width), visible.minY()};
                EXPECT_EQ(store.read<QString>(Key::position), QString::fromStdString(json::pointText(at)));
            }},
        {"a route to a widget area that is gone keeps the route, the rest applies",
            [gone](auto& d) { d.pet->route = CompanionDestination::widget(gone); },
            [this] { panel->pet().select(CompanionDestination::liveMusic()); },
            [this] {
                // The unknown route leaves the one selected in before, while the size from the
                // same companion settings is still taken over. One bad value does not discard its
                // neighbours.
                EXPECT_EQ(panel->pet().selected(), CompanionDestination::liveMusic());
                EXPECT_EQ(panel->pet().size(), CompanionSize::large);
            }},
        {"the same position writes no placement request",
            [](auto& d) { d.playerPosition = QStringLiteral("{10, 10}"); },
            [this] {
                ASSERT_TRUE(store.write(QStringLiteral("{10, 10}"), Key::position));
                // Removes any request left by an earlier row or by the setup, so that one found
                // afterwards could only have been written by apply().
                store.clear(Key::placement);
            },
            [this] { EXPECT_EQ(store.read<PlayerPlacement>(Key::placement), std::nullopt); }},
        {"no position clears a stored one", [](auto& d) { d.playerPosition.reset(); },
            [this] { ASSERT_TRUE(store.write(QStringLiteral("{10, 10}"), Key::position)); },
            [this] {
                EXPECT_EQ(store.read<QString>(Key::position), std::nullopt);
                const auto placement = store.read<PlayerPlacement>(Key::placement);
                // Clearing is a request too: there must be a placement, and its origin must be
                // empty. That differs from the row above, where no placement is written at all.
                ASSERT_TRUE(placement);
                EXPECT_EQ(placement->origin, std::nullopt);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so one row's edit does not carry over into the next.
        DeskArrangement desk = distinctDesk();
        c.edit(desk);
        c.before();
        library().apply(desk);
        settle();
        c.check();
    }
}

// The edge cases of remembering a desk per notch layout.
TEST_F(SceneLibrary, RememberingFollowsTheNotchLayouts)
{
    // Each row is a complete scenario with its own checks. The loop at the end gives it an empty
    // memory, the stored "C1" layout and a newly installed desk, so the rows do not depend on
    // their order.
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"with remembering off a switch stores nothing",
            [this] {
                this->panel->layouts().selectPreset(QStringLiteral("work"));
                EXPECT_FALSE(this->library().remembersDesktop());
                EXPECT_EQ(this->library().memory(), DeskSceneMemory());
                // Not even an empty memory may be written while remembering is off; the key has to
                // be absent.
                EXPECT_FALSE(this->defaults->contains(DeskSceneLibrary::storageKey));
            }},
        {"a rename keeps the key and changes nothing",
            [this] {
                this->library().rememberDesktop(true);
                const auto memory = this->library().memory();
                QSignalSpy changed(&this->library(), &DeskSceneLibrary::memoryChanged);
                this->panel->layouts().renamePreset(QStringLiteral("C1"), QStringLiteral("Deeper Work"));
                ASSERT_EQ(this->panel->layouts().presets().custom.front().name, QStringLiteral("Deeper Work"));
                this->panel->layouts().selectPreset(QStringLiteral("C1"));
                // Selecting the layout may signal a change of its own. Clearing the spy here
                // leaves only the second rename to be counted.
                changed.clear();
                this->panel->layouts().renamePreset(QStringLiteral("C1"), QStringLiteral("Deepest Work"));
                EXPECT_EQ(changed.count(), 0);
                // The one additional entry comes from the visit to "C1". Had a rename moved or
                // copied a desk to another key, the count would be higher.
                EXPECT_EQ(this->library().memory().arrangements.size(), memory.arrangements.size() + 1);
            }},
        {"a work layout never visited gets the baseline with player and bubbles off, and back",
            [this] {
                this->library().rememberDesktop(true);
                DeskArrangement made = distinctDesk();
                // Player and bubbles are both switched on here, so finding them off after the
                // switch shows that the work layout did not simply keep this desk.
                made.playerEnabled = true;
                made.speech = true;
                this->library().apply(made);
                this->settle();
                // Read back from the owners instead of reusing made, because what gets filed on
                // leaving is the desk as they report it.
                const DeskArrangement onScreen = this->live();
                // The baseline is the desk from the moment remembering was switched on, before
                // made was applied. It is copied because the memory changes with the switch below.
                const DeskArrangement baseline = *this->library().memory().baseline;
                this->panel->layouts().selectPreset(QStringLiteral("work"));
                this->settle();
                EXPECT_EQ(this->library().memory().arrangements.at(DeskSceneMemory::manualKey), onScreen);
                // A layout without a desk of its own starts from the baseline adjusted for its
                // lead, not from the desk that was on screen when it was selected.
                EXPECT_EQ(this->live(), baseline.startingArrangement(DeskSceneLead::work));
                EXPECT_FALSE(this->player->enabled());
                EXPECT_FALSE(this->panel->pet().bubblesEnabled());
                EXPECT_EQ(this->storedMemory(), this->library().memory()) << "stored as well";
                // No selected preset means the manual layout, whose desk was filed under manualKey
                // on the way out and is now applied again.
                this->panel->layouts().selectPreset(std::nullopt);
                this->settle();
                EXPECT_EQ(this->live(), onScreen);
            }},
        {"saving a layout keeps the desk on screen under both keys, an old one brings the baseline",
            [this] {
                this->library().rememberDesktop(true);
                this->library().apply(distinctDesk());
                this->settle();
                const DeskArrangement onScreen = this->live();
                this->panel->layouts().savePreset(QStringLiteral("Studio"));
                this->settle();
                // The id of the new layout is made while saving, and saving also selects it, so it
                // can be read from selectedID.
                const QString id = *this->panel->layouts().presets().selectedID;
                EXPECT_EQ(this->live(), onScreen);
                EXPECT_EQ(this->library().memory().arrangements.at(id), onScreen);
                EXPECT_EQ(this->library().memory().arrangements.at(DeskSceneMemory::manualKey), onScreen);
                this->panel->layouts().selectPreset(QStringLiteral("C1"));
                this->settle();
                // "C1" existed before remembering began but was never visited, so it has no desk
                // filed and begins from the baseline with its music lead.
                EXPECT_EQ(this->live(), this->library().memory().baseline->startingArrangement(DeskSceneLead::music));
            }},
        {"remembering on twice does nothing the second time; off puts the baseline back",
            [this] {
                const DeskArrangement before = this->live();
                this->library().rememberDesktop(true);
                this->library().apply(distinctDesk());
                this->settle();
                const DeskArrangement made = this->live();
                QSignalSpy changed(&this->library(), &DeskSceneLibrary::memoryChanged);
                this->library().rememberDesktop(true);
                // A second switch-on must not take a new baseline. If it did, the desk just made
                // would replace the one that switching off has to bring back.
                EXPECT_EQ(changed.count(), 0);
                EXPECT_EQ(this->live(), made);
                this->library().rememberDesktop(false);
                this->settle();
                EXPECT_FALSE(this->library().remembersDesktop());
                // The desk on screen is filed before the baseline is applied. In the other order
                // the manual entry would hold the baseline and made would be lost.
                EXPECT_EQ(this->library().memory().arrangements.at(DeskSceneMemory::manualKey), made);
                EXPECT_EQ(this->live(), before);
            }},
        {"capturing without a baseline turns remembering on",
            [this] {
                this->library().captureCurrent();
                const DeskArrangement desk = this->live();
                // A single capture fills both places with the same desk: the baseline to return to
                // and the entry for the manual layout.
                EXPECT_EQ(this->library().memory().baseline, desk);
                EXPECT_EQ(this->library().memory().arrangements.at(DeskSceneMemory::manualKey), desk);
            }},
        {"a built-in layout is never rewritten; a saved one takes the desk, modules and lead",
            [this] {
                this->library().captureCurrent();
                const auto memory = this->library().memory();
                const auto presets = this->panel->layouts().presets();
                // Neither the memory nor the presets may change for a built-in id, and the call
                // returns without throwing.
                this->library().updateLayoutFromCurrent(QStringLiteral("work"));
                EXPECT_EQ(this->library().memory(), memory);
                EXPECT_EQ(this->panel->layouts().presets(), presets);
                this->library().updateLayoutFromCurrent(QStringLiteral("C1"));
                EXPECT_EQ(this->library().memory().arrangements.at(QStringLiteral("C1")), this->live());
                EXPECT_EQ(this->library().memory().leads.at(QStringLiteral("C1")), DeskSceneLead::music);
                // The modules come from the layout in use at the time, compared with the copy of
                // the presets taken before the updates. The third part, the lead, is kept in the
                // library's memory and not in the preset.
                EXPECT_EQ(this->panel->layouts().presets().custom.front().modules, presets.layout().modules());
                this->library().remove(QStringLiteral("C1"));
                // Removing has to drop both records filed under the id, or a desk or a lead would
                // stay behind for a layout no longer known to the library.
                EXPECT_FALSE(this->library().memory().arrangements.contains(QStringLiteral("C1")));
                EXPECT_FALSE(this->library().memory().leads.contains(QStringLiteral("C1")));
            }},
        {"the desk a layout would get: its own, else a starter's made from the baseline",
            [this] {
                this->library().captureCurrent();
                const DeskArrangement baseline = *this->library().memory().baseline;
                EXPECT_EQ(this->library().arrangement(DeskSceneMemory::manualKey), baseline);
                // Nothing is filed for "work", so its desk is worked out from the baseline on
                // request. The manual entry above is returned as stored.
                EXPECT_EQ(this->library().arrangement(QStringLiteral("work")),
                    deskStarters::arrangement(DeskStarter::work, baseline));
                EXPECT_EQ(this->library().arrangement(QStringLiteral("laptop")), baseline);
            }},
        {"an equal memory replaces silently",
            [this] {
                this->library().captureCurrent();
                QSignalSpy changed(&this->library(), &DeskSceneLibrary::memoryChanged);
                // Equality decides whether there is anything to do: handing the library its own
                // memory gives no signal, while one differing lead further down gives exactly one
                // and is stored.
                this->library().restoreMemory(this->library().memory());
                EXPECT_EQ(changed.count(), 0);
                DeskSceneMemory other = this->library().memory();
                other.leads[QStringLiteral("C1")] = DeskSceneLead::laptop;
                this->library().restoreMemory(other);
                EXPECT_EQ(changed.count(), 1);
                EXPECT_EQ(this->storedMemory(), other);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old memory has to go and the presets have to be stored before installDesk(), since
        // the new desk takes its starting state from them.
        defaults->remove(DeskSceneLibrary::storageKey);
        storePresets(withDeepWork());
        installDesk();
        c.run();
    }
}

TEST_F(SceneLibrary, AnUnreadableMemoryReadsAsEmptyAndIsKeptAsideOnce)
{
    // Well-formed JSON, but its only arrangement has the number 1 for speech, which is a yes or no
    // setting. The whole memory then counts as unreadable and reads as empty.
    defaults->setData(DeskSceneLibrary::storageKey, R"({"leads": {}, "arrangements": {"manual": {"speech": 1}}})");
    installDesk();
    EXPECT_EQ(library().memory(), DeskSceneMemory());
    // Reading alone makes no copy. The old bytes are set aside only when captureCurrent() is about
    // to replace them, and they are kept unchanged, byte for byte.
    EXPECT_EQ(defaults->data(DeskSceneLibrary::storageKey + QStringLiteral("-unreadable")), std::nullopt);
    library().captureCurrent();
    EXPECT_EQ(defaults->data(DeskSceneLibrary::storageKey + QStringLiteral("-unreadable")),
        QByteArray(R"({"leads": {}, "arrangements": {"manual": {"speech": 1}}})"));
    EXPECT_EQ(storedMemory(), library().memory());
}

TEST_F(SceneLibrary, ExportingNamesTheSelectedLayoutAndLeavesThePlayersPositionOut)
{
    storePresets(withDeepWork());
    installDesk();
    // A position is stored on purpose, so that its absence from the file shows it was left out and
    // not that there was none. The anchor stays in, as the check further down shows.
    ASSERT_TRUE(store.write(QStringLiteral("{100, 200}"), Key::position));
    auto file = library().exported();
    ASSERT_TRUE(file);
    // Used when no saved layout is selected; once "C1" is, its own name takes this place.
    EXPECT_EQ(file->name, QStringLiteral("My Desk"));
    EXPECT_EQ(file->version, 1);
    EXPECT_EQ(file->arrangement.playerPosition, std::nullopt);
    EXPECT_TRUE(file->arrangement.displayAnchor);
    EXPECT_EQ(file->modules, panel->layouts().layout().modules());
    EXPECT_EQ(file->lead, DeskSceneLead::music);
    panel->layouts().selectPreset(QStringLiteral("C1"));
    EXPECT_EQ(library().exported()->name, QStringLiteral("Deep Work"));
}

// Returns the bytes of a valid layout file. The edit works on the JSON tree and not on the struct,
// so a test can produce what the struct could not hold, such as an unknown player layout or a
// missing lead. Without an edit the function object is empty and must not be called.
QByteArray layoutFile(const std::function<void(json::Value&)>& edit = {})
{
    json::Value file = json::encodeValue(PersonalDeskFile{1, QStringLiteral("Studio"), {Module::music, Module::audio},
        SceneLibrary::distinctDesk(), DeskSceneLead::work});
    if (edit)
        edit(file);
    return json::writePretty(file);
}

TEST_F(SceneLibrary, AnImportIsCheckedWholeBeforeAnythingChanges)
{
    // Makes an edit for layoutFile() that puts in the given number of pins. Each has its own id,
    // so the number cannot shrink through duplicates. The count is captured by value because the
    // inner lambda outlives this call.
    const auto pins = [](std::size_t count) {
        return [count](json::Value& f) {
            json::Value list = json::Value::array();
            for (std::size_t i = 0; i < count; ++i)
                list.push_back({{"id", "org.example.App" + std::to_string(i)}, {"name", "App"}});
            f["arrangement"]["bar"]["pins"] = list;
        };
    };
    QByteArray exact = layoutFile();
    // JSON allows white space after the value, so spaces bring the file to the exact limit without
    // changing its meaning. A file of 2,000 bytes gets 129,072 of them. One more space makes the
    // smallest file that is too large, so the limit itself is still accepted.
    exact.append(QByteArray(PersonalDeskFile::maximumBytes - exact.size(), ' '));
    QByteArray over = exact + ' ';
    // The messages tell the kinds of refusal apart: tooLarge for the bytes, notALayout for data
    // that does not decode, cannotOpen for a decoded file whose version, modules or pins are not
    // accepted, and needsName for a name with nothing visible in it.
    struct Case {
        const char* name;
        QByteArray data;
        QString refusal; // empty: imported
    };
    const Case cases[] = {
        {"131,072 bytes", exact, {}},
        {"131,073 bytes", over, DeskSceneLibrary::tooLarge},
        {"not JSON", "{\"version\": 1,", DeskSceneLibrary::notALayout},
        {"an unknown layout of the player", layoutFile([](auto& f) { f["arrangement"]["playerLayout"] = "round"; }),
            DeskSceneLibrary::notALayout},
        {"version 2", layoutFile([](auto& f) { f["version"] = 2; }), DeskSceneLibrary::cannotOpen},
        {"no modules", layoutFile([](auto& f) { f["modules"] = json::Value::array(); }), DeskSceneLibrary::cannotOpen},
        {"cleanup", layoutFile([](auto& f) {
             // One module that is not accepted refuses the whole file, even beside "audio", which
             // the unedited file also has.
             f["modules"] = {"audio", "cleanup"};
         }),
            DeskSceneLibrary::cannotOpen},
        {"overview", layoutFile([](auto& f) { f["modules"] = {"overview"}; }), DeskSceneLibrary::cannotOpen},
        {"fifteen modules", layoutFile([](auto& f) {
             // Fourteen different modules and gpu a second time. A repeat on its own is accepted
             // further down, so the length is what counts here, taken before any repeats are
             // dropped.
             f["modules"] = {"audio", "power", "network", "storage", "music", "calendar", "month", "days", "reminders",
                 "weather", "timer", "assistant", "cpu", "gpu", "gpu"};
         }),
            DeskSceneLibrary::cannotOpen},
        {"33 pins", layoutFile(pins(33)), DeskSceneLibrary::cannotOpen},
        {"32 pins", layoutFile(pins(32)), {}},
        {"a module twice", layoutFile([](auto& f) {
             f["modules"] = {"music", "music"};
         }),
            {}},
        {"a name of spaces and line breaks", layoutFile([](auto& f) { f["name"] = " \n\t  \r\n"; }),
            DeskSceneLibrary::needsName},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row starts from one saved layout and no memory, which is why a successful import
        // must leave exactly two custom layouts.
        defaults->remove(DeskSceneLibrary::storageKey);
        storePresets(withDeepWork());
        installDesk();
        // Copies, not references, so that the state before the import is still there to compare
        // with.
        const auto presets = panel->layouts().presets();
        const auto memory = library().memory();
        const DeskArrangement desk = live();
        // An import that goes through throws nothing and gives an empty message, which matches the
        // empty refusal of the accepted rows.
        const QString refusal = thrownMessage([&] { library().importFile(c.data); });
        EXPECT_EQ(refusal, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(panel->layouts().presets(), presets);
            EXPECT_EQ(library().memory(), memory);
            EXPECT_EQ(live(), desk);
        } else {
            EXPECT_EQ(panel->layouts().presets().custom.size(), 2u);
        }
    }
}

TEST_F(SceneLibrary, AnImportBecomesANewLayoutWithItsDeskAndTheManualLayoutStays)
{
    storePresets(withDeepWork());
    installDesk();
    const auto manual = panel->layouts().presets().manual;
    const DeskArrangement before = live();

    // The spaces around the name are removed and its capitals are kept. "Deep WORK" then clashes
    // with the existing "Deep Work", so a 2 is added.
    library().importFile(layoutFile([](auto& f) { f["name"] = "  Deep WORK  "; }));
    settle();
    // Held as a reference so that the checks after the later imports see the layouts those imports
    // add.
    const auto& presets = panel->layouts().presets();
    ASSERT_EQ(presets.custom.size(), 2u);
    // Refers to an element of custom, so it is used only until the next import adds another one.
    // The id needed after that is copied out first.
    const NotchPreset& imported = presets.custom.back();
    EXPECT_EQ(imported.name, QStringLiteral("Deep WORK 2")) << "taken without regard to case";
    EXPECT_EQ(presets.selectedID, imported.id);
    EXPECT_EQ(imported.modules, (std::vector{Module::music, Module::audio}));
    EXPECT_EQ(presets.manual, manual) << "the manual layout is the user's own";
    EXPECT_EQ(library().memory().baseline, before) << "the desk before the import";
    // The memory keeps the desk as the file describes it. What is on screen is compared below only
    // by its dials and finish.
    EXPECT_EQ(library().memory().arrangements.at(imported.id), SceneLibrary::distinctDesk());
    EXPECT_EQ(library().memory().leads.at(imported.id), DeskSceneLead::work);
    DeskArrangement expected = SceneLibrary::distinctDesk();
    EXPECT_EQ(live().dials, expected.dials);
    EXPECT_EQ(live().finish, expected.finish);
    EXPECT_EQ(storedMemory(), library().memory());

    // Remembering is on now: the layout left keeps the desk that was on screen.
    const QString first = imported.id;
    const DeskArrangement onScreen = live();
    library().importFile(layoutFile([](auto& f) {
        f["name"] = "Deep Work";
        f.erase("lead");
    }));
    // The import selects a new layout, and the one being left is filed as it looked on screen,
    // replacing the desk that came with its file.
    EXPECT_EQ(library().memory().arrangements.at(first), onScreen);
    library().importFile(layoutFile([](auto& f) {
        f["name"] = "Deep Work";
        f["modules"] = {"power"};
        f.erase("lead");
    }));
    ASSERT_EQ(presets.custom.size(), 4u);
    // Plain "Deep Work" and "Deep WORK 2" are both taken, the latter again without regard to case,
    // so the next free number is 3 and then 4.
    EXPECT_EQ(presets.custom[2].name, QStringLiteral("Deep Work 3"));
    EXPECT_EQ(presets.custom[3].name, QStringLiteral("Deep Work 4"));
    // With the lead erased, one is chosen from the modules: music with audio gives music, and
    // power alone gives laptop.
    EXPECT_EQ(library().memory().leads.at(presets.custom[2].id), DeskSceneLead::music) << "suggested";
    EXPECT_EQ(library().memory().leads.at(presets.custom[3].id), DeskSceneLead::laptop) << "suggested";

    // A long name is cut to 40 characters as the user sees them, never inside one.
    const QString flag = QStringLiteral("e\u0301"); // one character, two code points
    QString name;
    // This makes 45 visible characters out of 90 QChars. A cut at 40 QChars would leave only 20 of
    // them, where the expected name has 40 characters in 80 QChars.
    for (int i = 0; i < 45; ++i)
        name += flag;
    // The leading spaces must go before the counting starts; counted in, they would leave room for
    // only 38 of the characters.
    name = QStringLiteral("  ") + name;
    library().importFile(layoutFile([&](auto& f) { f["name"] = name.toStdString(); }));
    EXPECT_EQ(presets.custom.back().name, flag.repeated(40));
}

TEST_F(SceneLibrary, ACheckpointPutsTheWholeDeskBackAndCanKeepTheWindow)
{
    storePresets(withDeepWork());
    installDesk();
    // The arrangement describes a dashboard only while its window is open, and the restore below
    // needs one to keep or to move.
    openDashboard(Rect::make(100, 100, 900, 650));
    panel->placement().setOpensOnHover(true);
    const auto checkpoint = DeskCheckpoint::capture(*panel);
    ASSERT_TRUE(checkpoint);
    ASSERT_TRUE(checkpoint->arrangement.dashboard);
    EXPECT_EQ(checkpoint->arrangement.dashboard->size, (Size{900, 650}));

    // From here on each part the checkpoint covers is changed: the memory, the selected layout,
    // the desk, opening on hover, the glances and the window.
    library().captureCurrent();
    panel->layouts().selectPreset(QStringLiteral("C1"));
    library().apply(distinctDesk());
    panel->placement().setOpensOnHover(false);
    // Set to the opposite of the captured value, so it is a real change whatever the default is.
    panel->glances().setShowsGlances(!checkpoint->glances);
    // The rectangle is in the desk's own coordinates and has to be converted to Qt's before a
    // widget can take it.
    dashboard->setGeometry(screens.space().toQt(Rect::make(300, 200, 1000, 700)).toRect());
    settle();

    checkpoint->restore(*panel, true);
    settle();
    EXPECT_EQ(dashboardFrame(), Rect::make(300, 200, 1000, 700)) << "the window kept";
    EXPECT_EQ(panel->layouts().presets(), checkpoint->presets);
    EXPECT_EQ(library().memory(), checkpoint->memory);
    EXPECT_TRUE(panel->placement().opensOnHover());
    EXPECT_EQ(panel->glances().showsGlances(), checkpoint->glances);
    DeskArrangement now = live();
    // The kept window is the one intended difference. With the captured frame put in its place,
    // everything else can be compared at once.
    now.dashboard = checkpoint->arrangement.dashboard;
    EXPECT_EQ(now, checkpoint->arrangement);

    // Without the second argument the window is restored as well. The same checkpoint serves
    // twice, since restoring does not use it up.
    checkpoint->restore(*panel);
    settle();
    EXPECT_EQ(dashboardFrame(), Rect::make(100, 100, 900, 650)) << "the window moved back";

    // A checkpoint goes through its JSON whole.
    const auto back = decode<DeskCheckpoint>(encode(*checkpoint));
    ASSERT_TRUE(back);
    EXPECT_EQ(encode(*back), encode(*checkpoint));
}

TEST_F(SceneLibrary, TheEditHistoryKeepsTwentyStepsAndUndoesTheWholeDesk)
{
    installDesk();
    DeskEditHistory history;
    // The first dial stands for the whole desk here: each change sets another one, so it tells
    // which step the history has reached.
    const auto dialsOf = [this] { return model->overviewLayout().modules().front(); };
    const std::vector<Module> cycle{
        Module::audio, Module::power, Module::network, Module::storage, Module::cpu, Module::gpu};
    std::vector<Module> before; // the first dial before each change
    for (int i = 0; i < 21; ++i) {
        before.push_back(dialsOf());
        // The index runs round the six modules, so neighbouring steps always differ: change 5 sets
        // gpu, change 6 sets audio again.
        history.perform(*panel, [&, i] { model->restoreDeskDials({cycle[std::size_t(i) % cycle.size()]}); });
    }
    EXPECT_TRUE(history.canUndo());
    EXPECT_FALSE(history.canRedo());
    int undone = 0;
    while (history.canUndo()) {
        history.restore(*panel, true);
        ++undone;
        // The first undo brings back the desk before the last change, before[20], and the
        // twentieth brings back before[1]. The step holding before[0] was dropped when the 21st
        // change went in.
        EXPECT_EQ(dialsOf(), before[std::size_t(21 - undone)]);
    }
    EXPECT_EQ(undone, 20) << "the desk before the first change is gone";
    EXPECT_EQ(dialsOf(), before[1]);
    history.restore(*panel, true);
    EXPECT_EQ(dialsOf(), before[1]) << "nothing left to undo";

    // The flag picks the direction, true for undo and false for redo. One redo leads from
    // before[1], with audio first, to before[2], with power first.
    history.restore(*panel, false);
    EXPECT_EQ(dialsOf(), before[2]);
    EXPECT_TRUE(history.canRedo());
    history.perform(*panel, [&] { model->restoreDeskDials({Module::gpu}); });
    EXPECT_FALSE(history.canRedo()) << "a new change empties redo";

    // Without a describable desk the change runs but adds no step, and redo stays.
    history.restore(*panel, true);
    // Undoing the gpu change gives redo a step again, which the failed capture below must leave
    // alone.
    ASSERT_TRUE(history.canRedo());
    QSignalSpy undoChanged(&history, &DeskEditHistory::undoChanged);
    // With the player gone the desk can no longer be captured, so there is nothing to build an
    // undo step from.
    player.reset();
    bool ran = false;
    history.perform(*panel, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(undoChanged.count(), 0);
    EXPECT_TRUE(history.canRedo());
}

} // namespace
} // namespace vesk::test
