/*
 * Checks the desk's plain records without a running program: how they read and write JSON, when
 * two of them are equal, and the rules that derive a lead, a starter desk or a window origin. Two
 * builders feed most tests, one giving raw JSON with just the required keys and the other a typed
 * desk with every field set. Most tests are tables whose rows change one thing in a fresh copy, so
 * a failure points at a single rule.
 */
#include "app/dashboard/DeskStarter.h"
#include "app/desk/DeskArrangement.h"
#include "app/desk/DeskCheckpoint.h"
#include "app/desk/DeskSceneLead.h"
#include "app/desk/DeskSceneMemory.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/desk/PersonalDeskFile.h"
#include "app/mydesk/DeskSurface.h"
#include "shared/Json.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace vesk {
namespace {

using json::Value;

// The four required keys of a desk, with the player's look in its own form.
Value requiredDesk()
{
    // Raw JSON and not an encoded record, so that a case can remove a key or put in a value that
    // the typed desk could not hold.
    Value desk = Value::object();
    desk["playerEnabled"] = true;
    desk["playerLayout"] = "horizontal";
    // Taken from the encoder, so these cases need no knowledge of the look's own keys.
    desk["artwork"] = json::encodeValue(MusicAppearance());
    desk["speech"] = false;
    return desk;
}

QByteArray bytes(const Value& value)
{
    return json::writeCompact(value);
}

// A desk with every field present.
DeskArrangement fullDesk()
{
    // A field added to the desk should be set here too, or the round trip and the key count below
    // will not cover it. The two looks differ from each other, and so do the two anchors, so that
    // a mix-up between them shows.
    DeskArrangement desk;
    desk.playerEnabled = true;
    desk.playerLayout = DesktopMusicLayout::sleeve;
    desk.playerPosition = QStringLiteral("{120, 48}");
    desk.displayAnchor = DeskDisplayAnchor{QStringLiteral("HDMI-1"), 0.25, 0.75};
    desk.artwork.showsWaveform = false;
    desk.speech = false;
    desk.bar = DesktopBarConfiguration();
    desk.bar->enabled = true;
    desk.notchEnabled = false;
    desk.notchDisplay = PanelDisplay::builtIn;
    desk.notchArtwork = MusicAppearance();
    desk.notchArtwork->movesArtwork = true;
    desk.dials = std::vector{Module::cpu, Module::gpu, Module::audio, Module::power};
    desk.pet = DeskPetArrangement{true, CompanionSkin::clover, CompanionSize::large, CompanionPace::brisk,
        CompanionDestination::notch(), PetIdentity()};
    desk.finish = VeskFinish::monochrome;
    desk.playerScale = 1.1;
    desk.dashboard = DeskWindowPlacement{Size{1000, 700}, DeskDisplayAnchor{QStringLiteral("eDP-1"), 0.5, 0.5}};
    return desk;
}

TEST(DeskRecords, ADeskDecodesFromItsRequiredKeysAndABadValueFailsWhateverHoldsIt)
{
    struct Case {
        const char* name;
        std::function<void(Value&)> edit;
        bool decodes;
    };
    // A required key fails when it is missing or null, while null in an optional one reads as
    // absent. Unknown keys are ignored, but unknown values fail, and the number 1 is not taken for
    // true. An optional part that is present but malformed fails the whole desk and is not quietly
    // dropped.
    const Case cases[] = {
        {"the four required keys", [](Value&) {}, true},
        {"no speech", [](Value& d) { d.erase("speech"); }, false},
        {"no artwork", [](Value& d) { d.erase("artwork"); }, false},
        {"speech null", [](Value& d) { d["speech"] = nullptr; }, false},
        {"notchEnabled null", [](Value& d) { d["notchEnabled"] = nullptr; }, true},
        {"an unknown key", [](Value& d) { d["wallpaper"] = "blue"; }, true},
        {"an unknown playerLayout", [](Value& d) { d["playerLayout"] = "diagonal"; }, false},
        {"an unknown notchDisplay", [](Value& d) { d["notchDisplay"] = "left"; }, false},
        {"playerEnabled as a number", [](Value& d) { d["playerEnabled"] = 1; }, false},
        {"a dial that is no module",
            [](Value& d) {
                // The good first entry does not rescue the list: one unknown name fails it.
                d["dials"] = Value::array({"cpu", "fan"});
            },
            false},
        {"a dashboard without size", [](Value& d) { d["dashboard"] = Value::object(); }, false},
        {"a dashboard size of three numbers",
            [](Value& d) {
                // A size is an array of exactly two numbers, width and height.
                d["dashboard"] = {{"size", {1, 2, 3}}};
            },
            false},
        {"a dashboard with size only",
            [](Value& d) {
                // The anchor may be left out, the size may not.
                d["dashboard"] = {{"size", {900, 640}}};
            },
            true},
        {"a pet without route",
            [](Value& d) {
                d["pet"] = {{"enabled", true}, {"skin", "pip"}, {"size", "small"}, {"pace", "stroll"}};
            },
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each row, so that edits do not add up.
        Value desk = requiredDesk();
        c.edit(desk);
        const auto decoded = decode<DeskArrangement>(bytes(desk));
        ASSERT_EQ(decoded.has_value(), c.decodes);

        // The same desk inside a memory, a checkpoint and a layout file.
        Value memory = {{"leads", Value::object()}, {"arrangements", {{"manual", desk}}}};
        EXPECT_EQ(decode<DeskSceneMemory>(bytes(memory)).has_value(), c.decodes);
        // The checkpoint's own arrangement stays valid and the edited desk sits in the memory's
        // baseline, two levels down. A failure can therefore come only from there, which shows
        // that nested errors reach the outermost record.
        Value checkpoint = {{"arrangement", requiredDesk()}, {"presets", json::encodeValue(NotchPresets())},
            {"memory", {{"leads", Value::object()}, {"arrangements", Value::object()}, {"baseline", desk}}},
            {"hover", true}, {"glances", false}};
        EXPECT_EQ(decode<DeskCheckpoint>(bytes(checkpoint)).has_value(), c.decodes);
        Value file = {{"version", 1}, {"name", "Desk"}, {"modules", {"music"}}, {"arrangement", desk}};
        EXPECT_EQ(decode<PersonalDeskFile>(bytes(file)).has_value(), c.decodes);
    }

    // The other side of the rule: what is absent stays absent and gets no default, so a caller can
    // tell a desk that says nothing about the bar from one that turns it off.
    const auto minimal = decode<DeskArrangement>(bytes(requiredDesk()));
    ASSERT_TRUE(minimal);
    EXPECT_TRUE(minimal->playerEnabled);
    EXPECT_EQ(minimal->playerLayout, DesktopMusicLayout::horizontal);
    EXPECT_FALSE(minimal->speech);
    EXPECT_EQ(minimal->notchEnabled, std::nullopt) << "null is absent, not false";
    EXPECT_FALSE(minimal->bar || minimal->dials || minimal->pet || minimal->finish || minimal->playerScale
        || minimal->dashboard || minimal->playerPosition || minimal->displayAnchor);
}

TEST(DeskRecords, EncodingLeavesAbsentFieldsOutAndEveryFieldRoundTrips)
{
    DeskArrangement plain;
    const auto written = json::parse(encode(plain));
    ASSERT_TRUE(written);
    std::vector<std::string> keys;
    // The keys are collected in the order they were written. The expected list is not
    // alphabetical, so the plain encoding keeps the record's order and leaves sorting to the
    // pretty one.
    for (const auto& [key, value] : written->items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"playerEnabled", "playerLayout", "artwork", "speech"}));

    const DeskArrangement full = fullDesk();
    const auto back = decode<DeskArrangement>(encode(full));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, full);
    const auto fullKeys = json::parse(encode(full));
    // Fifteen is the number of fields that fullDesk sets, so a field that is not written, or an
    // extra key, changes the count.
    EXPECT_EQ(fullKeys->size(), 15u);
    EXPECT_EQ((*fullKeys)["dashboard"]["size"], Value::array({1000, 700}));
    // The position travels as text with its braces, not as an array like the size.
    EXPECT_EQ((*fullKeys)["playerPosition"], "{120, 48}");

    DeskSceneMemory memory;
    // Leads and arrangements are both keyed by layout id, and the manual layout has a fixed key of
    // its own. The baseline stands apart from both maps.
    memory.leads[QStringLiteral("C1")] = DeskSceneLead::laptop;
    memory.arrangements[DeskSceneMemory::manualKey] = full;
    memory.baseline = plain;
    const auto memoryBack = decode<DeskSceneMemory>(encode(memory));
    ASSERT_TRUE(memoryBack);
    EXPECT_EQ(*memoryBack, memory);

    const PersonalDeskFile file{1, QStringLiteral("Studio"), {Module::music, Module::audio}, full, std::nullopt};
    const auto fileBack = decode<PersonalDeskFile>(encode(file));
    ASSERT_TRUE(fileBack);
    // Compared by their bytes, so the round trip is judged by what would be written again.
    EXPECT_EQ(encode(*fileBack), encode(file));
    EXPECT_FALSE(json::parse(encode(file))->contains("lead"));
}

TEST(DeskRecords, MemoryAndFileNeedTheirRequiredKeys)
{
    struct Case {
        const char* json;
        bool memory;
    };
    // Both maps are required even when they are empty. A lead must match its raw value exactly, so
    // a capital Work fails the whole memory, whereas a null baseline and an unknown key do no
    // harm.
    const Case memories[] = {
        {R"({"leads": {}, "arrangements": {}})", true},
        {R"({"arrangements": {}})", false},
        {R"({"leads": {}})", false},
        {R"({"leads": {"manual": "Work"}, "arrangements": {}})", false},
        {R"({"leads": {"manual": "work"}, "arrangements": {}, "baseline": null, "other": 3})", true},
    };
    for (const Case& c : memories)
        EXPECT_EQ(decode<DeskSceneMemory>(QByteArray(c.json)).has_value(), c.memory) << c.json;

    const QByteArray desk = bytes(requiredDesk());
    // In order: complete, complete with a lead, no version, no modules, a version that is not a
    // whole number, and an unknown lead. The lead is optional, but a bad one is still refused.
    const QByteArray files[] = {
        R"({"version": 1, "name": "A", "modules": ["audio"], "arrangement": )" + desk + "}",
        R"({"version": 1, "name": "A", "modules": ["audio"], "lead": "laptop", "arrangement": )" + desk + "}",
        R"({"name": "A", "modules": ["audio"], "arrangement": )" + desk + "}",
        R"({"version": 1, "name": "A", "arrangement": )" + desk + "}",
        R"({"version": 1.5, "name": "A", "modules": ["audio"], "arrangement": )" + desk + "}",
        R"({"version": 1, "name": "A", "modules": ["audio"], "lead": "studio", "arrangement": )" + desk + "}",
    };
    // Matched to the files above by index, so a new file needs its answer at the same place here.
    const bool decodes[] = {true, true, false, false, false, false};
    for (std::size_t i = 0; i < std::size(files); ++i)
        EXPECT_EQ(decode<PersonalDeskFile>(files[i]).has_value(), decodes[i]) << files[i].toStdString();
}

TEST(DeskRecords, EqualityComparesTextsCanonicallyMapsInAnyOrderAndNumbersByValue)
{
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    // Plain string comparison tells the two spellings apart: one code point for the accented
    // letter against a letter and a combining accent. Equality further down must therefore come
    // from the records' own comparison.
    ASSERT_NE(composed, decomposed);
    const double nan = std::numeric_limits<double>::quiet_NaN();

    struct Case {
        const char* name;
        std::function<void(DeskArrangement&)> left;
        std::function<void(DeskArrangement&)> right;
        bool equal;
    };
    // Both sides start from the full desk. A missing scale differs from a scale of 1, although
    // both may look alike on screen. Negative zero equals zero, and a scale that is not a number
    // makes a desk unequal even to its twin. The order of the dials counts, because it is part of
    // the layout.
    const Case cases[] = {
        {"the same desk", [](auto&) {}, [](auto&) {}, true},
        {"positions composed and decomposed", [&](auto& d) { d.playerPosition = composed; },
            [&](auto& d) { d.playerPosition = decomposed; }, true},
        {"a position against none", [](auto& d) { d.playerPosition = QStringLiteral("{1, 2}"); },
            [](auto& d) { d.playerPosition.reset(); }, false},
        {"no scale against 1", [](auto& d) { d.playerScale.reset(); }, [](auto& d) { d.playerScale = 1.0; }, false},
        {"zero and negative zero", [](auto& d) { d.playerScale = 0.0; }, [](auto& d) { d.playerScale = -0.0; }, true},
        {"not a number", [&](auto& d) { d.playerScale = nan; }, [&](auto& d) { d.playerScale = nan; }, false},
        {"a placement with and without anchor", [](auto&) {}, [](auto& d) { d.dashboard->anchor.reset(); }, false},
        {"dials in another order", [](auto&) {},
            [](auto& d) {
                d.dials = std::vector{Module::gpu, Module::cpu, Module::audio, Module::power};
            },
            false},
        {"another pet route", [](auto&) {}, [](auto& d) { d.pet->route = CompanionDestination::dock(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeskArrangement left = fullDesk();
        DeskArrangement right = fullDesk();
        c.left(left);
        c.right(right);
        EXPECT_EQ(left == right, c.equal);
    }

    // The same entries put in another order, and keys canonically equal.
    DeskSceneMemory first;
    // Entered as B then A here and as A then B in the second memory, with the arrangements swapped
    // likewise, so the order of insertion must not matter.
    first.leads[QStringLiteral("B")] = DeskSceneLead::work;
    first.leads[QStringLiteral("A")] = DeskSceneLead::music;
    first.arrangements[composed] = fullDesk();
    first.arrangements[DeskSceneMemory::manualKey] = DeskArrangement();
    DeskSceneMemory second;
    second.arrangements[DeskSceneMemory::manualKey] = DeskArrangement();
    // The same key as in the first memory but in its decomposed spelling, so the lookup between
    // the two maps has to be canonical as well.
    second.arrangements[decomposed] = fullDesk();
    second.leads[QStringLiteral("A")] = DeskSceneLead::music;
    second.leads[QStringLiteral("B")] = DeskSceneLead::work;
    EXPECT_EQ(first, second);
    second.leads[QStringLiteral("B")] = DeskSceneLead::laptop;
    EXPECT_NE(first, second);
    second.leads.erase(QStringLiteral("B"));
    EXPECT_NE(first, second) << "a missing entry";
    DeskSceneMemory third = first;
    // Even a default baseline differs from none, since having one is information in itself.
    third.baseline = DeskArrangement();
    EXPECT_NE(first, third);
}

TEST(DeskRecords, TheSuggestedLeadFollowsTheSelectionThenTheFirstDecidingModule)
{
    struct Case {
        const char* name;
        std::optional<QString> selected;
        std::vector<Module> modules; // of the manual layout, or of the selected custom layout
        DeskSceneLead lead;
    };
    // With no selection the manual layout's modules are not asked, so its calendar does not lead
    // to work. Otherwise the first deciding module wins: network decides nothing and calendar
    // comes before audio, giving work; cpu is passed over and storage comes before music, giving
    // laptop. When none decides, music is the answer.
    const Case cases[] = {
        {"no selection", std::nullopt, {Module::calendar, Module::power}, DeskSceneLead::music},
        {"built-in work", QStringLiteral("work"), {}, DeskSceneLead::work},
        {"built-in laptop", QStringLiteral("laptop"), {}, DeskSceneLead::laptop},
        {"network, calendar, audio", QStringLiteral("C1"), {Module::network, Module::calendar, Module::audio},
            DeskSceneLead::work},
        {"storage first", QStringLiteral("C1"), {Module::cpu, Module::storage, Module::music}, DeskSceneLead::laptop},
        {"cpu and gpu only", QStringLiteral("C1"), {Module::cpu, Module::gpu}, DeskSceneLead::music},
        {"a capital Work is a saved layout", QStringLiteral("Work"), {Module::power}, DeskSceneLead::laptop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NotchPresets presets;
        presets.manual = c.modules;
        // A selection that is no lead's raw value needs a saved layout of that id. The capital
        // Work goes this way, so its power module decides and not the built-in layout it
        // resembles.
        if (c.selected && !fromRawText<DeskSceneLead>(*c.selected)) {
            presets.custom.push_back({*c.selected, QStringLiteral("Mine"), c.modules});
        }
        presets.select(c.selected);
        // Makes sure the selection was accepted as given, for otherwise the suggestion below would
        // be judged on another state.
        ASSERT_EQ(presets.selectedID, c.selected);
        EXPECT_EQ(deskSceneLeads::suggested(presets), c.lead);
    }
    EXPECT_EQ(fromRawText<DeskSceneLead>(QStringLiteral("Music")), std::nullopt);
    EXPECT_EQ(deskSceneLeads::title(DeskSceneLead::work), QStringLiteral("Calendar + Focus"));
}

TEST(DeskRecords, AWorkLayoutStartsWithThePlayerAndBubblesOffAndOthersAsTheyAre)
{
    DeskArrangement desk = fullDesk();
    // The full desk has speech off, so it is turned on here to make the change visible. Its player
    // is on already.
    desk.speech = true;
    DeskArrangement expected = desk;
    // A copy with just these two fields changed. Comparing whole desks proves that the work start
    // leaves everything else alone.
    expected.playerEnabled = false;
    expected.speech = false;
    EXPECT_EQ(desk.startingArrangement(DeskSceneLead::work), expected);
    EXPECT_EQ(desk.startingArrangement(DeskSceneLead::music), desk);
    EXPECT_EQ(desk.startingArrangement(DeskSceneLead::laptop), desk);
}

TEST(DeskRecords, AStarterKeepsTheLooksAndPetAndSetsThePlayerNotchDialsAndBar)
{
    DeskArrangement base = fullDesk();
    // The pins and the side are the user's own and must survive, while the dock mode is one the
    // starter is expected to set back. Giving the base all three shows where the line between them
    // runs.
    base.bar->pins.push_back(AppShortcut{QStringLiteral("org.example.Editor"), QStringLiteral("Editor")});
    base.bar->placement = DesktopBarPlacement::right;
    base.bar->mode = DesktopBarMode::dock;
    const DeskArrangement work = deskStarters::arrangement(DeskStarter::work, base);
    EXPECT_FALSE(work.playerEnabled);
    // The values below all differ from the base, which has the sleeve layout, a scale of 1.1 and
    // the notch off. A starter that merely passed the base through would fail.
    EXPECT_EQ(work.playerLayout, DesktopMusicLayout::vertical);
    EXPECT_EQ(work.playerScale, 1.0);
    EXPECT_EQ(work.notchEnabled, true);
    EXPECT_EQ(work.dials, (std::vector{Module::cpu, Module::network, Module::power, Module::storage}));
    ASSERT_TRUE(work.bar);
    EXPECT_TRUE(work.bar->enabled);
    EXPECT_EQ(work.bar->mode, DesktopBarMode::desktop);
    EXPECT_EQ(
        work.bar->modules, (std::vector{DesktopBarModule::session, DesktopBarModule::clock, DesktopBarModule::smart}));
    EXPECT_EQ(work.bar->pins, base.bar->pins);
    EXPECT_EQ(work.bar->placement, DesktopBarPlacement::right);
    // The base had a dashboard placement, and the starter drops it. The player's position below is
    // kept.
    EXPECT_EQ(work.dashboard, std::nullopt);
    EXPECT_EQ(work.pet, base.pet);
    EXPECT_EQ(work.artwork, base.artwork);
    EXPECT_EQ(work.playerPosition, base.playerPosition);
    EXPECT_EQ(work.finish, base.finish);

    // This desk has no bar at all, so the starter has to make one before it can choose the
    // modules.
    DeskArrangement bare;
    const DeskArrangement minimal = deskStarters::arrangement(DeskStarter::minimal, bare);
    EXPECT_EQ(minimal.notchEnabled, false);
    ASSERT_TRUE(minimal.bar);
    EXPECT_EQ(minimal.bar->modules, (std::vector{DesktopBarModule::clock, DesktopBarModule::sound}));
    EXPECT_EQ(minimal.bar->orientation, DesktopBarOrientation::horizontal);
    EXPECT_TRUE(deskStarters::arrangement(DeskStarter::music, bare).playerEnabled);
    // Laptop is a lead but not a starter, so the two sets of raw values must not be used for one
    // another.
    EXPECT_EQ(fromRawText<DeskStarter>(QStringLiteral("laptop")), std::nullopt);
}

TEST(DeskRecords, AnAnchorFromAFileNeverPutsAWindowOffItsVisibleFrame)
{
    // The frame runs from 100 to 1540 across and from 50 to 925 up. A window of 400 by 300 can
    // then move by 1440 - 400 = 1040 and 875 - 300 = 575.
    const Rect visible = Rect::make(100, 50, 1440, 875);
    const Size size{400, 300};
    struct Case {
        double x, y;
        Point origin;
    };
    // An anchor is a fraction of that free travel: 1 gives 100 + 1040 = 1140 and 50 + 575 = 625,
    // and one half gives 100 + 520 = 620 and 50 + 287.5 = 337.5. Values beyond 0 and 1, however
    // large, end at the nearest edge, so 25 acts like 1 and -3 like 0.
    const Case cases[] = {
        {0, 0, {100, 50}},
        {1, 1, {1140, 625}},
        {0.5, 0.5, {620, 338}}, // 337.5 rounds away from zero
        {25, -3, {1140, 50}},
        {-1e300, 1e300, {100, 625}},
    };
    for (const Case& c : cases) {
        const Point origin = DeskDisplayAnchor{QStringLiteral("eDP-1"), c.x, c.y}.origin(size, visible);
        EXPECT_EQ(origin, c.origin) << c.x << ", " << c.y;
    }
}

TEST(DeskRecords, SurfacesComeOnlyFromTheirExactRawValues)
{
    EXPECT_EQ(fromRawText<DeskSurface>(QStringLiteral("bar")), DeskSurface::bar);
    EXPECT_EQ(fromRawText<DeskSurface>(QStringLiteral("Notch")), std::nullopt);
    // An empty text gives no surface either, so a caller has to handle nothing chosen and not rely
    // on a default.
    EXPECT_EQ(fromRawText<DeskSurface>(QString()), std::nullopt);
    EXPECT_EQ(deskSurfaces::title(DeskSurface::music), QStringLiteral("Live Music"));
    EXPECT_EQ(deskSurfaces::icon(DeskSurface::bar), QStringLiteral("dock.rectangle"));
}

} // namespace
} // namespace vesk
