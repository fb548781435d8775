// The widget bundle: thirteen widgets in order, their texts, every one offered.
#include "widget/Tallowmere.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::WidgetFamily;

TEST(Tallowmere, ThirteenWidgetsInOrderWithTheirTexts)
{
    struct Row {
        const char* kind;
        const char* name;
        const char* description;
    };
    // Position counts as well as content: row i is compared with body()[i], so a widget added or
    // moved in the middle makes each later row fail until this table follows the same order.
    const Row rows[] = {
        {"vesk.overview", "Tallowmere Overview", "Choose the instruments shown in this snapshot."},
        {"vesk.audio", "Tallowmere Audio", "Adjust your computer’s output volume and mute."},
        {"vesk.power", "Tallowmere Power", "See your computer’s current power reading."},
        {"vesk.network", "Tallowmere Network", "See your computer’s current network reading."},
        {"vesk.storage", "Tallowmere Storage", "See your computer’s current storage reading."},
        {"vesk.music", "Tallowmere Music", "Control music playback right from the desktop."},
        {"vesk.music.sleeve", "Tallowmere Album Sleeve",
            "Fill the widget with your album cover, playback controls and song progress."},
        {"vesk.calendar", "Tallowmere Calendar", "See your computer’s current calendar reading."},
        {"vesk.cpu", "Tallowmere CPU", "See the latest usage reading and request a fresh sample."},
        {"vesk.gpu", "Tallowmere GPU", "See the latest usage reading and request a fresh sample."},
        {"vesk.cleanup", "Tallowmere Cleanup", "Scan your chosen browser or app cache, then review before cleaning."},
        {"vesk.weather", "Tallowmere Weather", "The weather for the city you chose in Tallowmere."},
        {"vesk.clock", "Tallowmere Clock", "A minimal analog clock with your local time."},
    };
    const auto body = Tallowmere::body();
    // Fatal on purpose, since the loop runs to body.size() and indexes rows with the same i. A
    // fourteenth widget would otherwise read past the end of the table.
    ASSERT_EQ(body.size(), std::size(rows));
    for (std::size_t i = 0; i < body.size(); ++i) {
        const auto& widget = body[i].description;
        // Names the kind in the failure message, since the index alone would say little.
        SCOPED_TRACE(rows[i].kind);
        // Decoded as UTF-8 because several descriptions hold a curly apostrophe, which a Latin-1
        // conversion would split into wrong characters.
        EXPECT_EQ(widget.kind, QString::fromUtf8(rows[i].kind));
        EXPECT_EQ(widget.name, QString::fromUtf8(rows[i].name));
        EXPECT_EQ(widget.description, QString::fromUtf8(rows[i].description));
        EXPECT_EQ(widget.families, (std::vector{WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}));
        // The album sleeve is the one kind that gives up the content margins, so its expected
        // value is false and the other twelve expect true.
        EXPECT_EQ(widget.contentMargins, widget.kind != QLatin1String("vesk.music.sleeve"));
        EXPECT_TRUE(body[i].offered());
        EXPECT_TRUE(bool(body[i].provider));
        // Compares two truths, so it fails both when the overview loses its configuration and when
        // another widget gains one.
        EXPECT_EQ(widget.configuration.has_value(), widget.kind == QLatin1String("vesk.overview"));
    }
}
