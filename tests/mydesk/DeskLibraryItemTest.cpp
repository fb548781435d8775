/*
 * Tests the catalogue of things that can be added to the desk and where each may go. The first
 * part is fixed data: raw names, titles, icons, allowed places and surfaces. The second part asks
 * the live panel and player where an item is active now, after putting them in a known state.
 * Active places must be a subset of the allowed ones, which ties the two parts together.
 */
#include "app/bar/DesktopBarController.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/mydesk/DeskLibraryItem.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/pet/DeskCompanion.h"

#include "tests/desk/DeskFixture.h"
#include "tests/mydesk/LibraryDesk.h"

namespace vesk::test {
namespace {

using D = DeskAddDestination;
using I = DeskLibraryItem;

// Converts every value to text and back, so two values sharing one raw text could not both pass.
TEST(DeskLibraryCatalogue, RawValuesConvertBothWaysAndNothingElseConverts)
{
    for (const I item : deskLibrary::allCases)
        EXPECT_EQ(fromRawText<I>(rawText(item)), item) << rawText(item).toStdString();
    for (const D destination : deskDestinations::allCases)
        EXPECT_EQ(fromRawText<D>(rawText(destination)), destination) << rawText(destination).toStdString();
    // The table in the next test has 13 rows as well. It does not check its own completeness, so a
    // new item changes this number and needs a row there.
    EXPECT_EQ(deskLibrary::allCases.size(), 13u);
    // Near misses: a capital, a trailing space, the empty text and a singular. They show that
    // matching is exact, with no trimming or case folding.
    for (const char* other : {"Music", "clock ", "", "widget", "Desktop"}) {
        EXPECT_EQ(fromRaw<I>(other), std::nullopt) << other;
        EXPECT_EQ(fromRaw<D>(other), std::nullopt) << other;
    }
}

TEST(DeskLibraryCatalogue, TitlesAndSymbolsComeFromTheModulesWhereTheItemHasOne)
{
    struct Case {
        I item;
        const char* title;
        const char* icon;
        std::optional<DesktopBarModule> bar;
        // The order matters, since the vectors are compared element by element.
        std::vector<D> destinations;
    };
    const Case cases[] = {
        {I::music, "Music", "music.note", DesktopBarModule::music, {D::desktop, D::notch, D::bar, D::widgets}},
        {I::notch, "Notch", "macbook", std::nullopt, {D::notch}},
        {I::bar, "Desktop Bar", "dock.rectangle", std::nullopt, {D::bar}},
        {I::pet, "Desk Pet", "pawprint", std::nullopt, {D::pet}},
        {I::audio, "Sound", "speaker.wave.2", DesktopBarModule::sound, {D::notch, D::bar, D::widgets}},
        {I::power, "Power", "battery.75percent", DesktopBarModule::power, {D::notch, D::bar, D::widgets}},
        {I::calendar, "Calendar", "calendar", std::nullopt, {D::notch, D::widgets}},
        {I::clock, "Clock", "clock", DesktopBarModule::clock, {D::bar, D::widgets}},
        {I::cpu, "CPU", "cpu", std::nullopt, {D::notch, D::widgets}},
        {I::gpu, "GPU", "square.3.layers.3d", std::nullopt, {D::notch, D::widgets}},
        {I::network, "Network", "wifi", std::nullopt, {D::notch, D::widgets}},
        {I::storage, "Storage", "internaldrive", std::nullopt, {D::notch, D::widgets}},
        {I::widgets, "Desktop Widgets", "square.grid.2x2", std::nullopt, {D::widgets}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(rawValue(c.item));
        EXPECT_EQ(deskLibrary::title(c.item), QString::fromUtf8(c.title));
        EXPECT_EQ(deskLibrary::icon(c.item), QString::fromUtf8(c.icon));
        EXPECT_EQ(deskLibrary::barModule(c.item), c.bar);
        EXPECT_EQ(deskLibrary::destinations(c.item), c.destinations);
        // Exactly the instruments have a module, the one of their own raw value.
        const auto module = deskLibrary::module(c.item);
        // Five items are excluded, which leaves eight instruments. Clock is the odd one: it has a
        // bar module but no module of its own.
        const bool instrument =
            c.item != I::notch && c.item != I::bar && c.item != I::pet && c.item != I::clock && c.item != I::widgets;
        EXPECT_EQ(module.has_value(), instrument);
        // Sound shows the difference between the two lookups: its module has the raw value of
        // audio, while its bar module is called sound.
        if (module) {
            EXPECT_EQ(rawText(*module), rawText(c.item));
        }
        EXPECT_FALSE(deskLibrary::copy(c.item).isEmpty());
        // The search is case-sensitive and matches inside words, so a text with "Machine" would
        // fail too.
        EXPECT_FALSE(deskLibrary::copy(c.item).contains(QStringLiteral("Mac")));
    }
    EXPECT_EQ(deskLibrary::copy(I::cpu), deskLibrary::copy(I::gpu));
    EXPECT_EQ(deskDestinations::surface(D::desktop), DeskSurface::music);
    EXPECT_EQ(deskDestinations::surface(D::pet), DeskSurface::pet);
    // Widgets have no surface to edit on the desk, hence nullopt rather than some default.
    EXPECT_EQ(deskDestinations::surface(D::widgets), std::nullopt);
}

// Holds one panel and one player for the whole table; set() overwrites their state between cases,
// and where() reads the answer from those same two objects.
class DeskLibraryActive : public DeskFixture {
protected:
    using Desk = LibraryDesk;

    void set(const Desk& desk)
    {
        desk.applyTo(*panel, *player);
        settle();
    }
    std::vector<D> where(I item) const { return deskLibrary::activeDestinations(item, *panel, *player); }
};

// Each case switches on few owners and expects the others to stay silent. Music in a layout whose
// strip is hidden is active nowhere, and a clock in a switched-off bar likewise.
TEST_F(DeskLibraryActive, EachPlaceAnswersFromItsOwnerAlone)
{
    installDesk();
    struct Case {
        const char* what;
        Desk desk;
        // Lists only the items a case is about; the others are covered by the general rules at the
        // end of the loop.
        std::vector<std::pair<I, std::vector<D>>> active;
    };
    const Case cases[] = {
        {"the strip hidden hides every notch place, the notch item's too",
            {false, {Module::audio, Module::music}, false, {}, false, false},
            {{I::audio, {}}, {I::notch, {}}, {I::music, {}}}},
        {"the strip shown holds the notch item even with no modules", {true, {}, false, {}, false, false},
            {{I::notch, {D::notch}}, {I::audio, {}}}},
        {"the layout's modules count only while the strip shows",
            {true, {Module::audio, Module::calendar}, false, {}, false, false},
            {{I::audio, {D::notch}}, {I::calendar, {D::notch}}, {I::cpu, {}}, {I::clock, {}}}},
        {"a bar of apps and clock", {true, {}, true, {DesktopBarModule::apps, DesktopBarModule::clock}, false, false},
            {{I::clock, {D::bar}}, {I::music, {}}, {I::audio, {}}, {I::bar, {D::bar}}, {I::calendar, {}}}},
        {"a switched-off bar holds nothing", {true, {}, false, {DesktopBarModule::clock}, false, false},
            {{I::clock, {}}, {I::bar, {}}}},
        {"music on the desktop follows the player's switch alone",
            {false, {}, false, {DesktopBarModule::music}, false, true}, {{I::music, {D::desktop}}, {I::audio, {}}}},
        {"music everywhere it can be", {true, {Module::music}, true, {DesktopBarModule::music}, false, true},
            {{I::music, {D::desktop, D::notch, D::bar}}}},
        {"the pet is active only for the pet item", {true, {}, false, {}, true, false},
            {{I::pet, {D::pet}}, {I::bar, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set(c.desk);
        // Places are compared in order, so music everywhere must answer desktop, notch, bar.
        for (const auto& [item, places] : c.active)
            EXPECT_EQ(where(item), places) << rawValue(item);
        // The widget host is never an active place, and no item is active where it cannot go.
        for (const I item : deskLibrary::allCases) {
            EXPECT_FALSE(deskLibrary::isActive(item, D::widgets, *panel, *player));
            for (const D destination : deskDestinations::allCases) {
                const auto places = deskLibrary::destinations(item);
                // Only places the item cannot go to are tested here. Where it can go, the answer
                // depends on the case and is left to the list above.
                if (std::find(places.begin(), places.end(), destination) == places.end()) {
                    EXPECT_FALSE(deskLibrary::isActive(item, destination, *panel, *player))
                        << rawValue(item) << " at " << rawValue(destination);
                }
            }
        }
    }
}

} // namespace
} // namespace vesk::test
