// Every module's reading as the model gives it, from its own state and its services'.
#include "tests/shell/model/ModelFixture.h"

#include "app/shell/readings/SystemReadings.h"
#include "shared/CacheWidgetStatus.h"
#include "shared/CalendarContext.h"
#include "shared/Measures.h"

using namespace vesk;
using namespace platform::audio;
using vesk::test::ModelFixture;

namespace {

const QString dash = QStringLiteral("—");

// A reading without notes. Without a fraction the reading has text but no position on its arc,
// which is not the same as a fraction of 0.
InstrumentReading plain(QString value, QString detail, std::optional<double> fraction = std::nullopt)
{
    return {std::move(value), std::move(detail), fraction, {}};
}

// Noon leaves twelve hours on either side, so a shift of an hour or two cannot move the instant
// into a neighbouring day.
Date berlin(int year, int month, int day)
{
    return CalendarContext::current().date(QDate(year, month, day), QTime(12, 0));
}

} // namespace

using Readings = ModelFixture;

TEST_F(Readings, EveryModuleHasAReadingBeforeAnythingIsMeasured)
{
    // Set before the model is made, because two rows below depend on the date: on 7 December the
    // month reads "7", and the days left are 31 - 7 = 24 with 7/31 of the arc gone.
    clock.setWall(berlin(2026, 12, 7));
    const VeskModel& model = make();
    const std::vector<std::pair<Module, InstrumentReading>> expected{
        {Module::overview, plain(QStringLiteral("VESK"), QStringLiteral("Overview"))},
        {Module::audio,
            {dash, QStringLiteral("Output unavailable"), std::nullopt, {QStringLiteral("Volume control unavailable")}}},
        {Module::power, SystemReadings::power(std::nullopt)},
        {Module::network, SystemReadings::network(std::nullopt, std::nullopt)},
        {Module::storage, SystemReadings::storage(std::nullopt, std::nullopt)},
        {Module::music, plain(dash, QStringLiteral("Connect Music"))},
        {Module::calendar, plain(dash, QStringLiteral("Enable Calendar access"))},
        {Module::cpu, plain(dash, QStringLiteral("Sampling activity"))},
        {Module::gpu, plain(dash, QStringLiteral("Sampling activity"))},
        {Module::cleanup, plain(dash, QStringLiteral("Browser & App Cache"))},
        {Module::reminders, plain(dash, QStringLiteral("Connect Reminders"))},
        {Module::weather, plain(dash, QStringLiteral("Choose a city"))},
        {Module::timer, plain(dash, QStringLiteral("Ready"))},
        {Module::assistant, plain(QStringLiteral("Ask"), QStringLiteral("Claude"))},
        {Module::month, plain(QStringLiteral("7"), QStringLiteral("December 2026"))},
        {Module::days, plain(QStringLiteral("24"), QStringLiteral("days left this month"), 7.0 / 31)},
    };
    // A module added without a row here fails the test at once; the loop alone would pass it by.
    ASSERT_EQ(expected.size(), modules::allCases.size());
    for (const auto& [module, reading] : expected)
        EXPECT_EQ(model.reading(module), reading) << rawValue(module);
}

TEST_F(Readings, TheMonthReadsInTheLocalesOwnOrder)
{
    clock.setWall(berlin(2026, 12, 7));
    make();
    // A default-made QLocale is a copy of the current default. That default belongs to the whole
    // process and is put back at the end, so the loop uses EXPECT, which carries on after a
    // mismatch and still reaches the restoring line.
    const QLocale saved;
    for (const auto& [locale, detail] :
        std::vector<std::pair<const char*, QString>>{{"hu_HU", QStringLiteral("2026. december")},
            {"de_DE", QStringLiteral("Dezember 2026")}, {"ja_JP", QStringLiteral("2026年12月")}}) {
        // The model stays the same throughout, so the month's text has to be formed with the
        // default locale at the moment of asking and not kept from its creation.
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        EXPECT_EQ(model->reading(Module::month).detail, detail) << locale;
    }
    QLocale::setDefault(saved);
}

TEST_F(Readings, DaysLeftAtTheEdgesOfAMonth)
{
    make();
    // On day d of a month of n days the value is n - d and the fraction d/n. The last day is 0
    // left and a full arc, 1 January is 30 and 1/31, and 29 February 2028 needs the leap year's 29
    // days: with 28 it would read -1.
    const std::vector<std::tuple<Date, QString, double>> cases{
        {berlin(2026, 12, 31), QStringLiteral("0"), 1.0},
        {berlin(2027, 1, 1), QStringLiteral("30"), 1.0 / 31},
        {berlin(2028, 2, 29), QStringLiteral("0"), 1.0},
    };
    for (const auto& [date, value, fraction] : cases) {
        clock.setWall(date);
        const InstrumentReading days = model->reading(Module::days);
        EXPECT_EQ(days.value, value);
        EXPECT_EQ(days.fraction, fraction);
    }
}

TEST_F(Readings, TheSoundReadingFollowsMuteVolumeAndCapabilities)
{
    const ObjectID speakers = addOutput(QStringLiteral("Speakers"), 0.42f);
    make().startObservingAudioOutput();
    settle();
    // The expected fraction is the float 0.42f widened to double, as the device's level is. The
    // double 0.42 is a slightly different number and would not compare equal.
    EXPECT_EQ(model->reading(Module::audio),
        InstrumentReading(
            {QStringLiteral("42%"), QStringLiteral("Speakers"), 0.42f, {QStringLiteral("Device volume")}}));

    model->toggleMute();
    EXPECT_EQ(model->reading(Module::audio).value, QStringLiteral("Muted"));
    // Mute changes the text and leaves the arc at the level that will sound again.
    EXPECT_FLOAT_EQ(model->reading(Module::audio).fraction.value_or(-1), 0.42f);

    // The output loses its level but keeps its mute, so the reading still says "Muted" while the
    // fraction goes.
    audio.removeProperty(speakers, address::virtualMainVolume);
    model->refresh();
    settle();
    EXPECT_EQ(model->reading(Module::audio),
        InstrumentReading({QStringLiteral("Muted"), QStringLiteral("Speakers"), std::nullopt,
            {QStringLiteral("Volume control unavailable")}}));

    // The level is back but cannot be set. It is shown all the same, and the note alone tells that
    // the control is missing. The mute from before is lifted so that the percentage can show.
    audio.setProperty(speakers, address::virtualMainVolume, 0.3f, false);
    model->toggleMute();
    model->refresh();
    settle();
    const InstrumentReading fixed = model->reading(Module::audio);
    EXPECT_EQ(fixed.value, QStringLiteral("30%"));
    EXPECT_EQ(fixed.notes, std::vector<QString>{QStringLiteral("Volume control unavailable")});
}

TEST_F(Readings, APreviewForAnotherOutputIsIgnored)
{
    addOutput(QStringLiteral("Speakers"), 0.5f);
    const ObjectID phones = addOutput(QStringLiteral("Phones"), 0.2f, false);
    make().startObservingAudioOutput();
    settle();
    model->setVolume(0.9);
    switchDefault(phones);
    QCoreApplication::processEvents(); // the listener's call
    // One turn, not settle(): the new default output has to be read while the writer still holds
    // 0.9 for the speakers. Letting everything finish would end the preview and leave nothing to
    // ignore.
    executor.turn();
    ASSERT_TRUE(model->volumePreview()) << "the writer has not finished";
    EXPECT_EQ(model->reading(Module::audio).detail, QStringLiteral("Phones"));
    EXPECT_EQ(model->reading(Module::audio).value, QStringLiteral("20%"));
}

TEST_F(Readings, TheCleanupReadingShowsTheLastCacheScan)
{
    // The item count is present, yet without bytes there is no figure to show. Each status is
    // written before its model is made, so the model finds it in place.
    CacheWidgetStatus(QStringLiteral("Browser"), std::nullopt, 3, clock.now()).write();
    EXPECT_EQ(make().reading(Module::cleanup).value, dash) << "a status without a byte count";

    CacheWidgetStatus(QStringLiteral("Browser"), 2'500'000, 3, clock.now()).write();
    EXPECT_EQ(
        make().reading(Module::cleanup), plain(Measures::bytes(2'500'000), QStringLiteral("Browser & App Cache")));
}
