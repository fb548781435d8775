/*
 * Exercises the saved notch layouts and the table that ties audio outputs to them. NotchPresets
 * keeps a manual layout, the custom presets and an optional selected id; layout() shows the
 * selected preset, or the manual layout when none is selected. Edits, saves and removals move
 * modules between these, so the tests follow one object through a sequence of calls in which each
 * step relies on the state left before it. OutputLayouts stores only preset ids and therefore
 * needs the presets passed in to tell whether an id still exists.
 */
#include "shared/NotchPresets.h"
#include "shared/OutputLayouts.h"

#include <gtest/gtest.h>

using namespace vesk;
using M = Module;

namespace {

// Saving appends, so the newest preset is the last one. Call it only after a save that succeeded,
// because back() on an empty vector is undefined. The id is returned as a copy and outlives later
// changes to the list.
QString savedID(const NotchPresets& presets)
{
    return presets.custom.back().id;
}

} // namespace

TEST(NotchPresets, DefaultsAndTheirJson)
{
    const NotchPresets presets;
    EXPECT_EQ(presets.layout().modules(), (std::vector{M::audio, M::power, M::network, M::storage}));
    // The three built-in presets come first and custom ones follow, so index 1 is Work throughout
    // these tests.
    ASSERT_EQ(presets.all().size(), 3u);
    EXPECT_EQ(presets.all()[1].name, "Work");
    EXPECT_FALSE(presets.selected());
    // Without a selection the selectedID key is left out rather than written as null.
    EXPECT_EQ(encode(presets), R"({"custom":[],"manual":["audio","power","network","storage"]})");
}

TEST(NotchPresets, SelectAndEdit)
{
    NotchPresets presets;
    presets.select(QStringLiteral("work"));
    EXPECT_EQ(presets.layout().modules(), (std::vector{M::calendar, M::reminders, M::cpu}));
    // An unknown id leaves the selection as it was.
    presets.select(QStringLiteral("nowhere"));
    EXPECT_EQ(presets.selectedID, QStringLiteral("work"));

    // Editing to the very modules of the selected preset is no change and keeps the selection. A
    // real difference goes to the manual layout and clears the selection, so the built-in preset
    // is never altered.
    presets.edit(PanelLayout({M::calendar, M::reminders, M::cpu}));
    EXPECT_EQ(presets.selectedID, QStringLiteral("work"));
    presets.edit(PanelLayout({M::calendar, M::cpu}));
    EXPECT_FALSE(presets.selectedID);
    EXPECT_EQ(presets.manual, (std::vector{M::calendar, M::cpu}));
    EXPECT_EQ(NotchPreset::builtIn()[1].modules, (std::vector{M::calendar, M::reminders, M::cpu}));

    presets.select(QStringLiteral("laptop"));
    // Selecting nothing brings back the manual layout, which the visit to laptop left alone.
    presets.select(std::nullopt);
    EXPECT_EQ(presets.layout().modules(), (std::vector{M::calendar, M::cpu}));
}

TEST(NotchPresets, TheNameRule)
{
    NotchPresets presets(PanelLayout({M::music, M::timer}));
    // Names are trimmed and inner runs of white space become one space before they are stored or
    // compared.
    presets.saveCurrent(QStringLiteral("  Late \t  night\n"));
    ASSERT_EQ(presets.custom.size(), 1u);
    // A reference into custom, which a later save could invalidate by growing the vector; it is
    // last read before the saves below.
    const NotchPreset& saved = presets.custom.front();
    EXPECT_EQ(saved.name, "Late night");
    EXPECT_EQ(saved.modules, (std::vector{M::music, M::timer}));
    EXPECT_EQ(presets.selectedID, saved.id);
    EXPECT_EQ(saved.id, saved.id.toUpper());
    EXPECT_FALSE(QUuid::fromString(saved.id).isNull());
    EXPECT_EQ(presets.manual, (std::vector{M::music, M::timer}));

    const NotchPresets before = presets;
    // Names clash regardless of case, accents and spacing, with custom and built-in presets alike.
    // The name of the manual layout is reserved, and a name that is blank after trimming is
    // refused. A refused save must leave the whole object equal to its copy.
    for (const char* refused :
        {"LATE NIGHT", "Láte níght", "work", "LAPTOP", "manual layout", "MANUAL  Layout", " \n\t ", ""}) {
        EXPECT_FALSE(presets.canSaveName(QString::fromUtf8(refused))) << refused;
        presets.saveCurrent(QString::fromUtf8(refused));
        EXPECT_EQ(presets, before) << refused;
    }
    EXPECT_TRUE(presets.canSaveName(QStringLiteral("Late nights")));
}

TEST(NotchPresets, RenameReplaceAndRemove)
{
    NotchPresets presets(PanelLayout({M::music}));
    presets.saveCurrent(QStringLiteral("Focus"));
    const QString focus = savedID(presets);
    presets.saveCurrent(QStringLiteral("Travel"));
    const QString travel = savedID(presets);

    // A preset does not clash with its own name, so a change of case alone goes through.
    presets.rename(focus, QStringLiteral("FOCUS"));
    EXPECT_EQ(presets.custom[0].name, "FOCUS");
    presets.rename(focus, QStringLiteral("travel"));
    EXPECT_EQ(presets.custom[0].name, "FOCUS");
    presets.rename(QStringLiteral("work"), QStringLiteral("Office"));
    EXPECT_EQ(presets.all()[1].name, "Work");

    // Replacing takes the layout shown before the change and selects the preset.
    presets.select(QStringLiteral("laptop"));
    presets.replaceModules(focus);
    EXPECT_EQ(presets.custom[0].modules, (std::vector{M::power, M::network}));
    EXPECT_EQ(presets.selectedID, focus);
    // Built-in presets cannot be overwritten, and the refused call does not move the selection
    // either.
    presets.replaceModules(QStringLiteral("music"));
    EXPECT_EQ(presets.selectedID, focus);

    presets.remove(QStringLiteral("laptop"));
    // Three built-in and two custom presets: removing a built-in one has no effect.
    EXPECT_EQ(presets.all().size(), 5u);
    // Removing the selected preset hands its modules to the manual layout, so what is shown stays
    // power and network instead of falling back to the earlier music.
    presets.remove(focus);
    EXPECT_FALSE(presets.selectedID);
    EXPECT_EQ(presets.layout().modules(), (std::vector{M::power, M::network}));
    ASSERT_EQ(presets.custom.size(), 1u);
    EXPECT_EQ(presets.custom[0].id, travel);

    presets.select(QStringLiteral("work"));
    presets.remove(travel); // not the selected one: the selection stays
    EXPECT_EQ(presets.selectedID, QStringLiteral("work"));
    EXPECT_TRUE(presets.custom.empty());
}

TEST(NotchPresets, DecodesWholeOrNot)
{
    NotchPresets presets(PanelLayout({M::gpu, M::cpu}));
    presets.saveCurrent(QStringLiteral("Bench"));
    const auto back = decode<NotchPresets>(encode(presets));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, presets);

    const auto unselected = decode<NotchPresets>(R"({"custom":[],"manual":["audio","audio","overview"]})");
    ASSERT_TRUE(unselected);
    EXPECT_FALSE(unselected->selectedID);
    // Decoding neither removes duplicates nor drops overview, although a PanelLayout built from
    // this list would.
    EXPECT_EQ(unselected->manual, (std::vector{M::audio, M::audio, M::overview})); // stored as is

    // One bad entry refuses the whole record: an unknown or wrongly cased module, a preset without
    // a name, a missing custom list or a selectedID that is not text.
    for (const char* text : {
             R"({"custom":[],"manual":["audio","radio"]})",
             R"({"custom":[{"id":"A","name":"n","modules":["Audio"]}],"manual":[]})",
             R"({"custom":[{"id":"A","modules":[]}],"manual":[]})",
             R"({"manual":[]})",
             R"({"custom":[],"selectedID":4,"manual":[]})",
         })
        EXPECT_FALSE(decode<NotchPresets>(text)) << text;
}

TEST(OutputLayouts, AssignmentsFollowThePresets)
{
    NotchPresets presets;
    presets.saveCurrent(QStringLiteral("Desk"));
    const QString desk = savedID(presets);

    OutputLayouts layouts;
    EXPECT_TRUE(layouts.isEmpty());
    // The preset comes first and the output second, while the JSON maps the output to the preset.
    layouts.assign(desk, QStringLiteral("usb-dac"));
    layouts.assign(QStringLiteral("music"), QStringLiteral("headphones"));
    EXPECT_EQ(layouts.preset(QStringLiteral("usb-dac"), presets), desk);
    EXPECT_FALSE(layouts.preset(std::nullopt, presets));
    EXPECT_FALSE(layouts.preset(QStringLiteral("speakers"), presets));

    const auto back = decode<OutputLayouts>(encode(layouts));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, layouts);
    EXPECT_TRUE(decode<OutputLayouts>(QStringLiteral(R"({"assignments":{"usb-dac":"%1"}})").arg(desk).toUtf8()));

    // The assignment is still stored after this, but the lookup checks the id against the presets
    // and gives nothing. removePreset then erases it, which the final isEmpty check depends on.
    presets.remove(desk);
    EXPECT_FALSE(layouts.preset(QStringLiteral("usb-dac"), presets));
    layouts.removePreset(desk);
    EXPECT_EQ(layouts.preset(QStringLiteral("headphones"), presets), QStringLiteral("music"));
    // Assigning no preset clears the entry for that output.
    layouts.assign(std::nullopt, QStringLiteral("headphones"));
    EXPECT_TRUE(layouts.isEmpty());

    EXPECT_FALSE(decode<OutputLayouts>(R"({"assignments":{"a":1}})"));
    EXPECT_FALSE(decode<OutputLayouts>(R"({})"));
}
