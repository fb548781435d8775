/*
 * Drives the weather tile as a user would and reads back what it shows. A Weather holds a real
 * service whose place and report are written to isolated defaults first, and what is stored
 * decides the tile's face: forecast, waiting or picker. A Shown puts a tile for that service in a
 * visible host window. The tests then click, type or trigger menu items and read labels and cells
 * through two helpers that skip hidden ones, as the tile keeps widgets of faces it is not showing.
 * The last test compares renders of the symbol pixel by pixel.
 */
#include "shared/design/FittedLabel.h"
#include "app/services/weather/WeatherService.h"
#include "app/services/weather/WeatherSymbol.h"
#include "app/services/weather/WeatherTile.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "tests/panel/TileRender.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace vesk {
namespace {

const WeatherPlace athens{QStringLiteral("Athens"), QStringLiteral("Attica, Greece"), 37.98, 23.72};

// A service whose requests go to a closed loopback port, so nothing leaves the machine.
struct Weather {
    // The service comes last among the members, so it is destroyed before the clock, network and
    // defaults it was given.
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    platform::widgets::SimulatedWidgetCenter widgets;
    QNetworkAccessManager network;
    // The counter gives each instance its own folder. Without it, a second Weather in the same
    // test would start with the first one's city and report.
    std::unique_ptr<platform::defaults::Defaults> defaults = platform::defaults::Defaults::isolated(
        test::TestEnvironment::current().makeFolder(QStringLiteral("defaults-%1").arg(++made)));
    static inline int made = 0;
    std::unique_ptr<WeatherService> service;

    // The defaults must be filled before the service is built, because it loads them when it
    // starts. Place and report give the forecast face, a place alone the waiting face, and neither
    // the picker.
    explicit Weather(int hours = 12, bool withPlace = true, bool withReport = true)
    {
        network.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 1));
        if (withPlace)
            defaults->setData(WeatherService::placeKey, encode(athens));
        if (withReport) {
            WeatherReport report{clock.now(), 21.4, 2, true, 25.6, 12.2, {}};
            // Hour i starts i + 1 hours from now at 20 - i degrees, with codes 0 and 61 by turns
            // and daylight for the first four. The third hour therefore reads 18°.
            for (int i = 0; i < hours; ++i)
                report.hours.push_back({clock.now().adding(3600.0 * (i + 1)), 20.0 - i, i % 2 ? 61 : 0, i < 4});
            defaults->setData(WeatherService::reportKey, encode(report));
        }
        service = std::make_unique<WeatherService>(clock, executor, *defaults, widgets, network,
            WeatherService::Settings{QStringLiteral("forecast.invalid"), QStringLiteral("search.invalid"),
                QLocale(QLocale::German, QLocale::Germany)});
        // Fixes the unit in the defaults, so the expected texts do not hang on the locale.
        service->setFahrenheit(false);
    }
};

// The tile is a child of the host's window and also a member. Declared after the host, it is
// destroyed first and leaves its parent, so the window does not try to delete it.
struct Shown {
    test::Host host;
    WeatherTile tile;
    Shown(WeatherService& weather, bool compact, bool dense, ColorScheme scheme = ColorScheme::dark)
        : host(VeskFinish::graphite, scheme), tile(weather, compact, dense, &host.window)
    {
        // The size follows compact alone; a dense tile has the same 240 by 160 as a compact one.
        host.window.resize(compact ? 240 : 420, compact ? 160 : 300);
        tile.resize(host.window.size());
        host.window.show();
    }
    QImage image(const QString& name)
    {
        // The ground colour comes from the scheme the tile itself sees, so a scheme that failed to
        // reach the tile would show in the picture.
        return test::render(tile, name, Finish::base(ViewEnvironment::of(&tile).scheme), 2);
    }
};

// Visibility is asked relative to root, which leaves out labels of hidden faces; without that,
// texts of another face would count as shown.
QStringList texts(const QWidget& root)
{
    QStringList out;
    for (const FittedLabel* text : root.findChildren<FittedLabel*>())
        if (text->isVisibleTo(&root) && !text->text().isEmpty())
            out << text->text();
    return out;
}

// A cell may be missing or merely hidden, and both count as not shown. Eight is the most a form is
// expected to have, and the cells come back in hour order.
std::vector<QWidget*> shownCells(const WeatherTile& tile)
{
    std::vector<QWidget*> cells;
    for (int i = 0; i < 8; ++i)
        if (auto* cell = tile.findChild<QWidget*>(QStringLiteral("weather-hour-%1").arg(i));
            cell && cell->isVisibleTo(&tile))
            cells.push_back(cell);
    return cells;
}

TEST(WeatherTile, EachFormShowsItsRowsAndEveryFaceRenders)
{
    struct Form {
        bool compact, dense;
        const char* name;
        std::size_t cells;
        bool buttons;
    };
    // Twelve hours are stored, so 8 and 4 are limits of the forms and not of the data.
    const Form forms[] = {
        {false, false, "full", 8, true}, {true, false, "compact", 4, false}, {true, true, "dense", 0, false}};
    for (const Form& form : forms)
        for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
            SCOPED_TRACE(std::string(form.name) + test::schemeName(scheme));
            const QString suffix = QStringLiteral("%1-%2").arg(form.name, test::schemeName(scheme));
            Weather weather;
            Shown shown(*weather.service, form.compact, form.dense, scheme);
            ASSERT_EQ(shown.tile.face(), WeatherTile::Face::forecast);
            shown.image(QStringLiteral("weather-forecast-") + suffix);
            const QStringList shownTexts = texts(shown.tile);
            EXPECT_TRUE(shownTexts.contains(QStringLiteral("21°")));
            EXPECT_TRUE(shownTexts.contains(QStringLiteral("Partly cloudy")));
            EXPECT_TRUE(shownTexts.contains(QStringLiteral("Athens")));
            // 25.6 and 12.2 are rounded to whole degrees.
            EXPECT_TRUE(shownTexts.contains(QStringLiteral("H 26°  L 12°")));
            EXPECT_EQ(shownCells(shown.tile).size(), form.cells);
            // findChild also finds hidden widgets, so a null means that the smaller forms do not
            // build these buttons at all.
            EXPECT_EQ(shown.tile.findChild<QWidget*>(QStringLiteral("weather-refresh")) != nullptr, form.buttons);
            EXPECT_EQ(shown.tile.findChild<QWidget*>(QStringLiteral("weather-attribution")) != nullptr, form.buttons);

            shown.tile.setChoosing(true);
            ASSERT_EQ(shown.tile.face(), WeatherTile::Face::picker);
            shown.image(QStringLiteral("weather-picker-") + suffix);
            EXPECT_EQ(texts(shown.tile).contains(QStringLiteral("Choose a city")), !form.dense);
            // With a forecast to go back to, the picker offers a way out in all three forms, even
            // where the heading is left out.
            EXPECT_TRUE(shown.tile.findChild<QWidget*>(QStringLiteral("weather-cancel"))->isVisibleTo(&shown.tile));

            // A city without a report. The hour count has no effect here, since no report is
            // written.
            Weather waiting(0, true, false);
            Shown wait(*waiting.service, form.compact, form.dense, scheme);
            ASSERT_EQ(wait.tile.face(), WeatherTile::Face::waiting);
            EXPECT_TRUE(texts(wait.tile).contains(QStringLiteral("Reading the forecast…")));
            wait.image(QStringLiteral("weather-waiting-") + suffix);
        }
}

TEST(WeatherTile, TheHourStripKeepsEqualCellsAndTheUnitSwitchChangesEveryTemperature)
{
    Weather weather(3);
    Shown shown(*weather.service, false, false);
    test::render(shown.tile, QStringLiteral("weather-three-hours"), Qt::black, 2);
    const auto cells = shownCells(shown.tile);
    ASSERT_EQ(cells.size(), 3u);
    // One pixel of difference is allowed for a width that does not divide evenly.
    EXPECT_LE(std::abs(cells[0]->width() - cells[2]->width()), 1);
    // Three hours share the whole row: a cell must be wider than 105 of the 420 pixels, where an
    // eighth of the tile would be about 52.
    EXPECT_GT(cells[0]->width(), shown.tile.width() / 4);
    EXPECT_TRUE(texts(shown.tile).contains(QStringLiteral("18°")));

    // The units control holds two buttons, and the text is checked before the click so that a
    // changed order fails clearly.
    auto* fahrenheit =
        shown.tile.findChild<QWidget*>(QStringLiteral("weather-units"))->findChildren<QAbstractButton*>().at(1);
    ASSERT_EQ(fahrenheit->text(), QStringLiteral("°F"));
    fahrenheit->click();
    EXPECT_TRUE(weather.service->fahrenheit());
    const QStringList after = texts(shown.tile);
    // Computed from the stored Celsius values and then rounded: 21.4 gives 70.52 and so 71, 25.6
    // gives 78.08, 12.2 gives 53.96, and the hours at 20, 19 and 18 give 68, 66.2 and 64.4.
    for (const char* text : {"71°", "H 78°  L 54°", "68°", "66°", "64°"})
        EXPECT_TRUE(after.contains(QString::fromUtf8(text))) << text << " in " << after.join('|').toStdString();
    for (const char* text : {"21°", "20°", "18°"})
        EXPECT_FALSE(after.contains(QString::fromUtf8(text))) << text;
}

TEST(WeatherTile, RefreshIsDisabledWhileBusyButItsMenuItemStays)
{
    Weather weather;
    Shown shown(*weather.service, false, false);
    auto* refresh = shown.tile.findChild<QAbstractButton*>(QStringLiteral("weather-refresh"));
    ASSERT_TRUE(refresh);
    EXPECT_TRUE(refresh->isEnabled());
    QAction* item = shown.tile.menu().actions().at(1);
    ASSERT_EQ(item->text(), QStringLiteral("Refresh"));
    // The stored report is as new as the clock, yet the menu item starts a read: asking by hand is
    // not held back by freshness.
    item->trigger();
    EXPECT_TRUE(weather.service->busy());
    // No event loop has run since the trigger, so the button must follow the service's state
    // directly.
    EXPECT_FALSE(refresh->isEnabled());
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(shown.tile.menu().actions().at(0)->text(), QStringLiteral("Change City"));
    shown.tile.menu().actions().at(0)->trigger();
    EXPECT_EQ(shown.tile.face(), WeatherTile::Face::picker);
}

TEST(WeatherTile, ThePickerSearchesAsTypedAndCancelEmptiesTheField)
{
    Weather none(0, false, false);
    Shown first(*none.service, false, false);
    ASSERT_EQ(first.tile.face(), WeatherTile::Face::picker);
    // Without a city there is no face to return to, so cancel stays hidden.
    EXPECT_FALSE(first.tile.findChild<QWidget*>(QStringLiteral("weather-cancel"))->isVisibleTo(&first.tile));
    auto* field = first.tile.findChild<QLineEdit*>(QStringLiteral("weather-city"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->placeholderText(), QStringLiteral("City"));
    auto status = [&] { return first.tile.findChild<FittedLabel*>(QStringLiteral("weather-status"))->text(); };
    EXPECT_EQ(status(), QStringLiteral("No location access needed."));
    // One letter is too short for a search, so the status keeps its resting text; the second
    // letter starts one.
    QTest::keyClicks(field, QStringLiteral("A"));
    EXPECT_FALSE(none.service->searching());
    EXPECT_EQ(status(), QStringLiteral("No location access needed."));
    QTest::keyClicks(field, QStringLiteral("t"));
    // The manual clock stands still, so the pause before the request does not end and the
    // searching state holds for the picture.
    EXPECT_TRUE(none.service->searching());
    EXPECT_EQ(status(), QStringLiteral("Searching…"));
    first.image(QStringLiteral("weather-picker-searching"));

    Weather chosen;
    Shown second(*chosen.service, true, false);
    second.tile.setChoosing(true);
    auto* field2 = second.tile.findChild<QLineEdit*>(QStringLiteral("weather-city"));
    QTest::keyClicks(field2, QStringLiteral("Oslo"));
    second.tile.findChild<QAbstractButton*>(QStringLiteral("weather-cancel"))->click();
    EXPECT_EQ(second.tile.face(), WeatherTile::Face::forecast);
    // The field outlives the face, so it has to be emptied, or "Oslo" would still be there the
    // next time the picker opens.
    EXPECT_TRUE(field2->text().isEmpty());
}

TEST(WeatherSymbol, OnlyTheLightSchemeAddsASoftShadowAroundTheSymbol)
{
    // Index 0 is the dark render and 1 the light one, chosen below by the comparison with
    // ColorScheme::light.
    QImage images[2];
    for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light}) {
        test::Host host(VeskFinish::graphite, scheme);
        WeatherSymbol symbol(32, &host.window);
        symbol.setSymbol(QStringLiteral("cloud.fill"));
        // Both symbols take their hinted size, so that the same x and y mean the same spot in both
        // images.
        symbol.resize(symbol.sizeHint());
        images[scheme == ColorScheme::light] =
            test::render(symbol, QStringLiteral("weather-symbol-") + test::schemeName(scheme), Qt::white, 4);
    }
    // Where the dark render shows the white ground, the light one is darkened by the shadow near the
    // symbol's edge and untouched far from it.
    int shaded = 0;
    for (int y = 0; y < images[0].height(); ++y)
        for (int x = 0; x < images[0].width(); ++x) {
            // Skips what the symbol covers in the dark render, so a different symbol colour in the
            // light scheme cannot pass for a shadow.
            if (test::pixel(images[0], x, y) != QColor(Qt::white))
                continue;
            // The threshold passes over faint differences, so that only clear darkening is
            // counted.
            if (test::distance(test::pixel(images[1], x, y), Qt::white) > 12)
                ++shaded;
        }
    EXPECT_GT(shaded, 20);
    EXPECT_EQ(test::pixel(images[1], 0, 0), QColor(Qt::white)) << "a corner far from the cloud stays white";
}

} // namespace
} // namespace vesk
