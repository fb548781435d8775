// The Desktop Bar's stored record: its JSON form, strict decoding and equality.
#include "app/bar/DesktopBarConfiguration.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The default record written out by hand, so that a changed default or key name shows up as a
// failure. Anchor, scale and orientation are left out because a default record does not write
// them. It also serves as the base for with().
const QByteArray defaults =
    R"({"enabled":false,"mode":"desktop","placement":"center","display":"notch","modules":["apps","music","sound","clock"],"pins":[]})";

// Cuts the closing brace, adds the extra members and closes the object again: a null scale gives a
// text ending in "pins":[],"scale":null}. The argument is one or more members without braces or a
// leading comma.
QByteArray with(const char* extra)
{
    QByteArray json = defaults;
    json.chop(1);
    return json + "," + extra + "}";
}

} // namespace

TEST(DesktopBarConfiguration, TheDefaultRecordWritesSixKeysAndReadsBack)
{
    const QByteArray written = encode(DesktopBarConfiguration{});
    const auto parsed = json::parse(written);
    ASSERT_TRUE(parsed);
    // Both sides are parsed first, so spacing does not matter, but an optional field written as
    // null would make them differ.
    EXPECT_EQ(*parsed, *json::parse(defaults));
    EXPECT_EQ(decode<DesktopBarConfiguration>(written), DesktopBarConfiguration{});
}

TEST(DesktopBarConfiguration, EveryFieldSurvivesTheRoundTrip)
{
    // Each value set below differs from its default, so a field lost while writing or reading
    // cannot go unnoticed by matching the default.
    DesktopBarConfiguration c;
    c.enabled = true;
    c.mode = DesktopBarMode::dock;
    c.placement = DesktopBarPlacement::free;
    c.display = DesktopBarDisplay::builtIn;
    c.modules = {DesktopBarModule::smart, DesktopBarModule::session, DesktopBarModule::power};
    c.pins = {{QStringLiteral("org.gnome.Nautilus"), QStringLiteral("Files")}};
    c.anchor = DeskDisplayAnchor{QStringLiteral("HDMI-1"), 0.25, 0.75};
    // 1.35 has no exact binary form, so the text must carry enough digits to give back the very
    // same double.
    c.scale = 1.35;
    c.orientation = DesktopBarOrientation::vertical;
    EXPECT_EQ(decode<DesktopBarConfiguration>(encode(c)), c);
}

TEST(DesktopBarConfiguration, DecodingIsStrictWhereTheRecordNeedsIt)
{
    struct Case {
        const char* what;
        QByteArray json;
        bool decodes;
    };
    // Each refused record has a single fault, so the result can be put down to it. One unknown
    // module refuses the whole record instead of being skipped, and a 0 is not taken for false,
    // while keys the record does not know are ignored.
    const std::vector<Case> cases{
        {"an unknown module",
            R"({"enabled":false,"mode":"desktop","placement":"center","display":"notch","modules":["apps","weather"],"pins":[]})",
            false},
        {"no pins", R"({"enabled":false,"mode":"desktop","placement":"center","display":"notch","modules":[]})", false},
        {"no enabled", R"({"mode":"desktop","placement":"center","display":"notch","modules":[],"pins":[]})", false},
        {"an unknown mode",
            R"({"enabled":false,"mode":"menu","placement":"center","display":"notch","modules":[],"pins":[]})", false},
        {"an unknown orientation", with(R"("orientation":"diagonal")"), false},
        {"a pin without a name",
            R"({"enabled":false,"mode":"desktop","placement":"center","display":"notch","modules":[],"pins":[{"id":"a"}]})",
            false},
        {"enabled as a number",
            R"({"enabled":0,"mode":"desktop","placement":"center","display":"notch","modules":[],"pins":[]})", false},
        {"a scale as text", with(R"("scale":"1")"), false},
        {"null optionals", with(R"("scale":null,"anchor":null,"orientation":null)"), true},
        {"unknown keys", with(R"("theme":"dark")"), true},
        {"an empty module list",
            R"({"enabled":false,"mode":"desktop","placement":"center","display":"notch","modules":[],"pins":[]})",
            true},
        {"repeated modules",
            R"({"enabled":false,"mode":"desktop","placement":"center","display":"notch","modules":["clock","clock"],"pins":[]})",
            true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(decode<DesktopBarConfiguration>(c.json).has_value(), c.decodes);
    }
    // Null reads as absent, so the record equals the one without the keys.
    EXPECT_EQ(decode<DesktopBarConfiguration>(with(R"("scale":null)")), DesktopBarConfiguration{});
    // Repeats stay as stored.
    const auto repeated = decode<DesktopBarConfiguration>(
        R"({"enabled":false,"mode":"desktop","placement":"center","display":"notch","modules":["clock","clock"],"pins":[]})");
    // Stops here on failure, because the next line reads through the optional.
    ASSERT_TRUE(repeated);
    // Decoding does not tidy the list; repeats are removed later, when the controller restores a
    // record.
    EXPECT_EQ(repeated->modules, (std::vector{DesktopBarModule::clock, DesktopBarModule::clock}));
}

TEST(DesktopBarConfiguration, EqualityTellsAnAbsentScaleFromOneAndOrderMatters)
{
    DesktopBarConfiguration scaled;
    // A scale of 1 and no scale are different records, so writing one in place of the other counts
    // as a change.
    scaled.scale = 1;
    EXPECT_NE(scaled, DesktopBarConfiguration{});
    DesktopBarConfiguration reordered;
    // The same four modules as the default, with the first two exchanged, so order is the one
    // difference.
    reordered.modules = {
        DesktopBarModule::music, DesktopBarModule::apps, DesktopBarModule::sound, DesktopBarModule::clock};
    EXPECT_NE(reordered, DesktopBarConfiguration{});
    DesktopBarConfiguration anchored = scaled;
    anchored.anchor = DeskDisplayAnchor{QStringLiteral("A"), 0.5, 0.5};
    DesktopBarConfiguration same = anchored;
    EXPECT_EQ(anchored, same);
    // Changes one coordinate inside the optional anchor, so comparing merely whether both have an
    // anchor would not be enough.
    same.anchor->y = 0.25;
    EXPECT_NE(anchored, same);
}
