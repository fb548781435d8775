/*
 * Fixes the module list, its names and deep links, and the rules of the two layouts built from
 * modules. PanelLayout holds any number of panel modules, including none, while OverviewLayout
 * holds exactly four. Both clean their input on construction and ignore edits that break their
 * rules, so the tests compare the whole module list after each call. Raw names are part of the
 * link format and of the JSON used for presets, so a change to one breaks links and stored data.
 */
#include "shared/Module.h"
#include "shared/OverviewLayout.h"
#include "shared/PanelLayout.h"

#include <gtest/gtest.h>

using namespace vesk;
using M = Module;

TEST(Module, TitlesIconsAndLinksByCase)
{
    struct Row {
        Module module;
        const char* raw;
        const char* title;
        const char* panelTitle;
        const char* icon;
    };
    // Rows must stand in the order of modules::allCases, since the loop compares the two by index.
    // Audio is the one row whose panel title differs from its title.
    const std::vector<Row> table{
        {M::overview, "overview", "Overview", "Overview", "square.grid.2x2"},
        {M::audio, "audio", "Audio", "Sound", "speaker.wave.2"},
        {M::power, "power", "Power", "Power", "battery.75percent"},
        {M::network, "network", "Network", "Network", "wifi"},
        {M::storage, "storage", "Storage", "Storage", "internaldrive"},
        {M::music, "music", "Music", "Music", "music.note"},
        {M::calendar, "calendar", "Calendar", "Calendar", "calendar"},
        {M::cpu, "cpu", "CPU", "CPU", "cpu"},
        {M::gpu, "gpu", "GPU", "GPU", "square.3.layers.3d"},
        {M::cleanup, "cleanup", "Cleanup", "Cleanup", "trash"},
        {M::reminders, "reminders", "Reminders", "Reminders", "checklist"},
        {M::weather, "weather", "Weather", "Weather", "cloud.sun"},
        {M::timer, "timer", "Timer", "Timer", "timer"},
        {M::assistant, "assistant", "Ask Claude", "Ask Claude", "sparkles"},
        {M::month, "month", "Month", "Month", "calendar.badge.clock"},
        {M::days, "days", "Days Left", "Days Left", "circle.grid.3x3.fill"},
    };
    // Has to be an ASSERT: the loop below indexes allCases by the table's size.
    ASSERT_EQ(table.size(), modules::allCases.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        const Row& row = table[i];
        EXPECT_EQ(modules::allCases[i], row.module) << row.raw;
        EXPECT_EQ(rawValue(row.module), row.raw);
        EXPECT_EQ(title(row.module), row.title);
        EXPECT_EQ(panelTitle(row.module), row.panelTitle);
        EXPECT_EQ(icon(row.module), row.icon);
        EXPECT_EQ(link(row.module).toString(), QStringLiteral("telvar-vesk://open/") + row.raw);
        // Building a link and parsing it again must give the same module, even for those that are
        // not panel modules.
        EXPECT_EQ(modules::fromLink(link(row.module)), row.module);
    }
    // Raw names are case-sensitive.
    EXPECT_FALSE(fromRaw<Module>("Audio"));
    EXPECT_FALSE(modules::isPanelModule(M::overview));
    EXPECT_FALSE(modules::isPanelModule(M::cleanup));
    // Sixteen cases less overview and cleanup.
    EXPECT_EQ(modules::panelModules.size(), 14u);
}

TEST(Module, StrictDeepLinks)
{
    // The scheme, the host and a single known path segment must all match. In the last two entries
    // the host is absent or empty, although the module name is there.
    for (const char* refused : {"https://open/days", "telvar-vesk://close/days", "telvar-vesk://open/",
             "telvar-vesk://open", "telvar-vesk://open/weekly", "telvar-vesk://open/days/extra",
             "telvar-vesk://open/Days", "telvar-vesk:open/days", "telvar-vesk:///days"})
        EXPECT_FALSE(modules::fromLink(QUrl(refused))) << refused;
    // One trailing slash, a query and a fragment do not affect the match.
    for (const char* accepted : {"telvar-vesk://open/days/", "telvar-vesk://open/days?from=widget#top"})
        EXPECT_EQ(modules::fromLink(QUrl(accepted)), M::days) << accepted;
}

TEST(PanelLayout, NormalisesAndDerivesItsGrid)
{
    // Overview and cleanup are not panel modules and fall out, and a repeated module keeps its
    // first place, which leaves music and audio.
    const PanelLayout layout({M::overview, M::music, M::music, M::cleanup, M::audio});
    EXPECT_EQ(layout.modules(), (std::vector{M::music, M::audio}));
    EXPECT_FALSE(layout.usesCompactStrip());
    EXPECT_EQ(layout.columns(), 2);
    EXPECT_EQ(layout.rows(), 1);

    // An explicitly empty list stays empty, unlike the default constructor, which gives four
    // modules. It still reports one column, so a division by the column count stays defined.
    const PanelLayout empty(std::vector<Module>{});
    EXPECT_EQ(empty.columns(), 1);
    EXPECT_EQ(empty.rows(), 0);
    EXPECT_TRUE(PanelLayout().usesCompactStrip());
    EXPECT_EQ(PanelLayout().modules(), (std::vector{M::audio, M::power, M::network, M::storage}));
}

TEST(PanelLayout, ToggleAndMove)
{
    PanelLayout layout({M::audio, M::power, M::network});
    for (Module ignored : {M::cleanup, M::overview}) {
        layout.toggle(ignored);
        EXPECT_EQ(layout.modules(), (std::vector{M::audio, M::power, M::network}));
    }
    layout.toggle(M::power);
    EXPECT_EQ(layout.modules(), (std::vector{M::audio, M::network}));
    // A module that is absent is added at the end, so toggling one off and on again does not
    // restore its old place.
    layout.toggle(M::timer);
    EXPECT_EQ(layout.modules(), (std::vector{M::audio, M::network, M::timer}));

    const PanelLayout before = layout;
    // Moves past either end, by zero or of an absent module do nothing. Audio by 2 would land on
    // the valid last index and is refused as well, so a move is a single step.
    for (auto [module, by] : std::vector<std::pair<Module, int>>{
             {M::audio, -1}, {M::timer, 1}, {M::audio, 2}, {M::network, 0}, {M::gpu, 1}}) {
        layout.move(module, by);
        EXPECT_EQ(layout, before) << rawValue(module) << " by " << by;
    }
    layout.move(M::network, -1);
    EXPECT_EQ(layout.modules(), (std::vector{M::network, M::audio, M::timer}));
    layout.move(M::network, 1);
    EXPECT_EQ(layout.modules(), (std::vector{M::audio, M::network, M::timer}));
}

TEST(OverviewLayout, AlwaysFourDistinctChoices)
{
    struct Case {
        std::vector<Module> given;
        std::vector<Module> expected;
    };
    // Unsuitable and repeated modules go first, then gaps are filled from the standard four in
    // order, skipping those present: weather and cpu gain audio and power. Cleanup is allowed
    // here, though not in a PanelLayout; timer and days are not. Cutting to four comes after the
    // filtering, which is why gpu in sixth place survives.
    const std::vector<Case> cases{
        {{}, {M::audio, M::power, M::network, M::storage}},
        {{M::gpu, M::gpu, M::gpu, M::gpu, M::gpu}, {M::gpu, M::audio, M::power, M::network}},
        {{M::weather, M::overview, M::weather, M::cpu}, {M::weather, M::cpu, M::audio, M::power}},
        {{M::timer, M::days, M::cleanup, M::music, M::calendar, M::gpu}, {M::cleanup, M::music, M::calendar, M::gpu}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OverviewLayout(c.given).modules(), c.expected);
}

TEST(OverviewLayout, SelectSwapsOrReplaces)
{
    struct Case {
        Module module;
        int slot;
        std::vector<Module> expected;
    };
    const std::vector<Module> standard{M::audio, M::power, M::network, M::storage};
    // Choosing a module already shown swaps the two slots, so storage at 0 sends audio to slot 3
    // and the four stay distinct. A module not shown replaces the one in the slot. A bad slot or
    // an unsuitable module changes nothing.
    const std::vector<Case> cases{
        {M::storage, 0, {M::storage, M::power, M::network, M::audio}},
        {M::music, 3, {M::audio, M::power, M::network, M::music}},
        {M::music, 4, standard},
        {M::music, -1, standard},
        {M::timer, 0, standard},
        {M::audio, 0, standard},
    };
    for (const auto& c : cases) {
        // A fresh layout for each row keeps one selection from affecting the next.
        OverviewLayout layout;
        layout.select(c.module, c.slot);
        EXPECT_EQ(layout.modules(), c.expected) << rawValue(c.module) << " at " << c.slot;
    }
}
