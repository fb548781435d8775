// The power, network, storage and performance sections from simulated readings.
#include "app/dashboard/ActivityPlot.h"
#include "app/dashboard/CapacityStrip.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/NetworkSection.h"
#include "app/dashboard/PerformanceSection.h"
#include "app/dashboard/PowerSection.h"
#include "app/dashboard/StorageSection.h"
#include "app/dashboard/StudioChassis.h"
#include "app/shell/readings/SystemReadings.h"
#include "app/storage/StorageChangesView.h"
#include "shared/Measures.h"
#include "shared/design/DetailRow.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/ControlButton.h"
#include "shared/design/InkText.h"
#include "shared/design/TrafficGraph.h"
#include "tests/dashboard/SectionFixture.h"

#include <QComboBox>
#include <QLocale>

#include <limits>

using namespace vesk;
using namespace vesk::test;

namespace {

// The text expected wherever a reading is absent or cannot be used. The link rate test also puts
// it in place of an empty optional, so its cases can all be compared as plain strings.
const QString unavailable = QStringLiteral("Unavailable");

// Turns a null row into a marker text, so a row the section did not build fails as a readable
// mismatch and the loop goes on to the next one, where a dereference would end the whole run.
QString valueOf(DetailRow* row)
{
    return row ? row->value() : QStringLiteral("<no row>");
}

// Builds one power source description. The minutes go under a single key chosen by charging: time
// to full when it is true, time to empty when it is false, so one call cannot supply both. The
// maximum capacity is fixed at 100, which makes the current capacity equal to the percentage.
platform::power::Description internalBattery(int percent, bool charging, const QString& source, int minutes)
{
    namespace key = platform::power::key;
    return {{key::transportType, platform::power::internalTransport}, {key::currentCapacity, percent},
        {key::maxCapacity, 100}, {key::isCharging, charging}, {key::powerSourceState, source},
        {charging ? key::timeToFullCharge : key::timeToEmpty, minutes}};
}

// Makes a volume with the given capacity and leaves the last field empty. The figures are passed
// on unchecked, so a test can also ask for a capacity of 0 of 0.
Volume volumeOf(const QString& path, const QString& title, std::int64_t total, std::int64_t free)
{
    return {QUrl::fromLocalFile(path), title, Capacity{total, free}, std::nullopt};
}

// Restores the default locale when the test ends.
struct LocaleScope {
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(saved); }
    // A member initialiser runs before the constructor's body, so this takes the old default
    // locale before setDefault replaces it. Moving the saving into the body after setDefault would
    // restore the wrong locale.
    QLocale saved = QLocale();
};

} // namespace

// Builds each section over the fixture's model, in graphite and light unless a test asks
// otherwise. Every helper gives place a factory and returns the section as a reference; a test
// that wants a second look calls the helper again and works with the reference it gets then.
class Sections : public SectionFixture {
protected:
    // Has to come before the test body, because the helpers below dereference model to build their
    // section.
    void SetUp() override { make(); }

    PowerSection& power(VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        return place<PowerSection>([&] { return new PowerSection(*model); }, finish, scheme);
    }
    NetworkSection& network(VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        return place<NetworkSection>([&] { return new NetworkSection(*model); }, finish, scheme);
    }
    StorageSection& storage(VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        return place<StorageSection>([&] { return new StorageSection(*model, clock); }, finish, scheme);
    }
    // The module has no default here, since the same class serves the processor and the graphics
    // pages and the caller has to say which one it wants.
    PerformanceSection& performance(
        Module module, VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        return place<PerformanceSection>([&] { return new PerformanceSection(*model, module); }, finish, scheme);
    }
};

// Feeds batteries straight to show, without the model, to fix how each field becomes a row's text
// and which of the two time titles is used.
TEST_F(Sections, PowerShowsEachBatteryCase)
{
    struct Case {
        const char* name;
        std::optional<Battery> battery;
        QString timeTitle;
        // The rows a case cares about, not a full list: the first case names five and the
        // lower-case one a single row.
        std::vector<std::pair<QString, QString>> rows;
    };
    // Minutes are split into hours and the rest: 125 gives 2h 5m, 45 gives 0h 45m and 60 gives 1h
    // 0m. Only the exact status "Charging" turns the title to "Time to full"; "charging" in lower
    // case keeps "Time remaining". Negative figures and a null condition read as unavailable, just
    // like absent ones, and a cycle count of 1234 has no group mark.
    const std::vector<Case> cases{
        {"none", std::nullopt, QStringLiteral("Time remaining"),
            {{QStringLiteral("Power source"), unavailable}, {QStringLiteral("Time remaining"), unavailable},
                {QStringLiteral("Charge cycles"), unavailable}, {QStringLiteral("Capacity estimate"), unavailable},
                {QStringLiteral("Condition"), unavailable}}},
        {"charging", Battery{80, QStringLiteral("Charging"), 125, 1234, 100, QStringLiteral("Good")},
            QStringLiteral("Time to full"),
            {{QStringLiteral("Power source"), QStringLiteral("Charging")},
                {QStringLiteral("Time to full"), QStringLiteral("2h 5m")},
                {QStringLiteral("Charge cycles"), QStringLiteral("1234")},
                {QStringLiteral("Capacity estimate"), QStringLiteral("100%")},
                {QStringLiteral("Condition"), QStringLiteral("Good")}}},
        {"adapter", Battery{90, QStringLiteral("On adapter"), 45, 7, 87, std::nullopt},
            QStringLiteral("Time remaining"),
            {{QStringLiteral("Time remaining"), QStringLiteral("0h 45m")},
                {QStringLiteral("Capacity estimate"), QStringLiteral("87%")},
                {QStringLiteral("Condition"), unavailable}}},
        {"no-minutes", Battery{50, QStringLiteral("On battery"), std::nullopt, 300, std::nullopt, std::nullopt},
            QStringLiteral("Time remaining"),
            {{QStringLiteral("Time remaining"), unavailable}, {QStringLiteral("Charge cycles"), QStringLiteral("300")},
                {QStringLiteral("Capacity estimate"), unavailable}}},
        {"lower-case", Battery{50, QStringLiteral("charging"), 60, std::nullopt, std::nullopt, std::nullopt},
            QStringLiteral("Time remaining"), {{QStringLiteral("Time remaining"), QStringLiteral("1h 0m")}}},
        {"odd-figures", Battery{50, QStringLiteral("On battery"), -5, -1, -3, QString()},
            QStringLiteral("Time remaining"),
            {{QStringLiteral("Time remaining"), unavailable}, {QStringLiteral("Charge cycles"), unavailable},
                {QStringLiteral("Capacity estimate"), unavailable}, {QStringLiteral("Condition"), unavailable}}},
    };
    // Two pairs cover both finishes and both schemes without all four combinations. Each pair gets
    // its own section, and that one section then runs through the cases in order, so a value left
    // over from the case before would show up as a wrong row.
    for (const auto& [finish, scheme] :
        {std::pair{VeskFinish::graphite, ColorScheme::light}, std::pair{VeskFinish::monochrome, ColorScheme::dark}}) {
        PowerSection& section = power(finish, scheme);
        for (const Case& c : cases) {
            // The section takes the battery for its rows and a separate reading for its
            // instrument; both come from the same battery here so that they agree.
            section.show(c.battery, SystemReadings::power(c.battery));
            EXPECT_EQ(PowerSection::timeTitle(c.battery), c.timeTitle) << c.name;
            // Picks the title that is not expected. Its row must be absent, so going from the
            // charging case to the adapter case has to take "Time to full" away as well as bring
            // "Time remaining" in.
            const QString other =
                c.timeTitle == u"Time to full" ? QStringLiteral("Time remaining") : QStringLiteral("Time to full");
            EXPECT_EQ(section.row(other), nullptr) << c.name << ": one time row";
            for (const auto& [title, value] : c.rows)
                EXPECT_EQ(valueOf(section.row(title)), value) << c.name << ": " << title.toStdString();
            // The scheme is not part of the name; that causes no clash, because each finish occurs
            // with one scheme.
            renderWindow(QStringLiteral("dashboard-power-%1-%2").arg(QLatin1String(c.name), rawText(finish)));
        }
    }
}

// Here nobody calls show: the section must pick up the battery from the model by itself, first
// without a source and then with one.
TEST_F(Sections, PowerFollowsTheModelsBattery)
{
    PowerSection& section = power();
    // No power source has been set yet, so the instrument shows a dash and says why, and the note
    // is visible.
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("—"));
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("No internal battery reading"));
    EXPECT_EQ(section.instrument()->value(), nullptr) << "only the network instrument shows its value";
    EXPECT_FALSE(section.instrument()->dial()->adjustable());
    EXPECT_GE(section.instrument()->height(), DashboardInstrument::minimumHeight);
    EXPECT_TRUE(section.findChild<FittedLabel*>(QStringLiteral("power-note"))->isVisible());

    // The charge and the cycle count reach the model by two separate feeds, and the rows checked
    // below need both. 64 of 100 reads 64%, and because the battery is charging the 125 minutes
    // land under "Time to full" as 2h 5m.
    ModelFixture::power.setSources(std::vector<std::optional<platform::power::Description>>{
        internalBattery(64, true, platform::power::acPower, 125)});
    ModelFixture::power.setSmartBattery(QVariantMap{{platform::power::key::cycleCount, 1234}});
    startLoop();
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("64%"));
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("Charging"));
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Time to full"))), QStringLiteral("2h 5m"));
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Charge cycles"))), QStringLiteral("1234"));
}

// Separates what depends on the route from what depends on the Wi-Fi reading: the route decides
// which rows exist, and the reading fills in their values.
TEST_F(Sections, NetworkShowsEachRouteCase)
{
    using Rows = std::vector<std::pair<QString, QString>>;
    const Route ethernet{QStringLiteral("Connected"), true, QStringLiteral("Ethernet"), QStringLiteral("eth0"), false};
    const Route wifi{QStringLiteral("Connected"), true, QStringLiteral("Wi-Fi"), QStringLiteral("wlan0"), true};
    // This route names no interface although it is connected, so the interface row reads
    // unavailable and the note asks for a single interface.
    const Route twoInterfaces{
        QStringLiteral("Connected"), true, QStringLiteral("Wi-Fi + Ethernet"), std::nullopt, true};
    // The second figure, the noise, is left empty to show that one absent value does not blank its
    // neighbours. The link rate of 866.7 is rounded to 867 Mbps.
    const WiFiReading reading{-61, std::nullopt, 36, 866.7};
    // Expected whenever the route gives no interface name: before any route is known and with two
    // interfaces at once.
    const QString single = QStringLiteral("Activity requires a single identifiable active interface.");
    const QString samples = QStringLiteral("Last 45 samples · includes other apps on this interface.");
    struct Case {
        const char* name;
        std::optional<Route> route;
        std::optional<WiFiReading> wifi;
        // Whether the Wi-Fi rows should exist at all. The link rate row is looked up to stand for
        // the group.
        bool wifiRows;
        Rows rows;
        QString note;
    };
    // The ethernet case passes a Wi-Fi reading and must still have no Wi-Fi rows, while the Wi-Fi
    // case without a reading must have them, all unavailable. Together they show that the reading
    // does not switch the rows on or off.
    const std::vector<Case> cases{
        {"before-route", std::nullopt, reading, false,
            {{QStringLiteral("Connection type"), QStringLiteral("Checking")},
                {QStringLiteral("Interface"), unavailable}},
            single},
        {"ethernet", ethernet, reading, false,
            {{QStringLiteral("Connection type"), QStringLiteral("Ethernet")},
                {QStringLiteral("Interface"), QStringLiteral("eth0")}},
            samples},
        {"wifi-without-reading", wifi, std::nullopt, true,
            {{QStringLiteral("Channel"), unavailable}, {QStringLiteral("Signal"), unavailable},
                {QStringLiteral("Noise"), unavailable}, {QStringLiteral("Link rate"), unavailable}},
            samples},
        {"wifi", wifi, reading, true,
            {{QStringLiteral("Channel"), QStringLiteral("36")}, {QStringLiteral("Signal"), QStringLiteral("-61 dBm")},
                {QStringLiteral("Noise"), unavailable}, {QStringLiteral("Link rate"), QStringLiteral("867 Mbps")}},
            samples},
        {"two-interfaces", twoInterfaces, reading, true, {{QStringLiteral("Interface"), unavailable}}, single},
    };
    for (const auto& [finish, scheme] :
        {std::pair{VeskFinish::graphite, ColorScheme::light}, std::pair{VeskFinish::monochrome, ColorScheme::dark}}) {
        NetworkSection& section = network(finish, scheme);
        for (const Case& c : cases) {
            // The traffic list is empty in every case, which is why both legends below expect a
            // dash. The signal strength is taken from the Wi-Fi reading only if there is one,
            // since dereferencing an empty optional is undefined.
            section.show(c.route, c.wifi, {}, SystemReadings::network(c.route, c.wifi ? c.wifi->rssi : std::nullopt));
            EXPECT_EQ(section.row(QStringLiteral("Link rate")) != nullptr, c.wifiRows) << c.name;
            for (const auto& [title, value] : c.rows)
                EXPECT_EQ(valueOf(section.row(title)), value) << c.name << ": " << title.toStdString();
            EXPECT_EQ(section.activityNote(), c.note) << c.name;
            EXPECT_EQ(section.downloadLegend()->text(), QStringLiteral("—")) << c.name;
            // The legend's visible text is just the figure, so its direction has to be carried by
            // the accessible name.
            EXPECT_EQ(section.downloadLegend()->accessibleName(), QStringLiteral("Download, —"));
            EXPECT_EQ(section.uploadLegend()->accessibleName(), QStringLiteral("Upload, —"));
            renderWindow(QStringLiteral("dashboard-network-%1-%2").arg(QLatin1String(c.name), rawText(finish)));
        }
        // The instrument alone shows the route's status in large type.
        ASSERT_NE(section.instrument()->value(), nullptr);
        // Reads what the last case left behind: two interfaces with the status "Connected". A new
        // case added at the end with another status would change the text expected here.
        EXPECT_EQ(section.instrument()->value()->text(), QStringLiteral("Connected"));
        EXPECT_EQ(section.instrument()->value()->style().size, 25);
    }
}

// Checks the rounding, the grouping and the unusable values of a link rate on its own, then the
// same rules as they appear in a section with traffic.
TEST_F(Sections, NetworkRatesAndLinkRatesReadAsTheLocaleWritesThem)
{
    struct Rate {
        std::optional<double> megabits;
        const char* locale;
        QString text;
    };
    const double infinity = std::numeric_limits<double>::infinity();
    // Halves go to the even number: 866.5 becomes 866 but 867.5 becomes 868. The group mark
    // follows the locale, so 1300 is written 1,300 or 1.300. Values that are not finite, and two
    // to the power 63, which is one more than a signed 64-bit integer can hold, give no rate.
    for (const Rate& r : {Rate{866.7, "en_US", QStringLiteral("867 Mbps")},
             Rate{866.5, "en_US", QStringLiteral("866 Mbps")}, Rate{867.5, "en_US", QStringLiteral("868 Mbps")},
             Rate{1300, "en_US", QStringLiteral("1,300 Mbps")}, Rate{1300, "de_DE", QStringLiteral("1.300 Mbps")},
             Rate{std::nan(""), "en_US", unavailable}, Rate{infinity, "en_US", unavailable},
             Rate{0x1p63, "en_US", unavailable}, Rate{std::nullopt, "en_US", unavailable}}) {
        // The object needs a name to live until the end of the pass; an unnamed temporary would
        // put the old locale back before linkRate is called.
        LocaleScope locale{QLocale(QString::fromLatin1(r.locale))};
        EXPECT_EQ(NetworkSection::linkRate(r.megabits).value_or(unavailable), r.text)
            << r.megabits.value_or(-1) << " in " << r.locale;
    }

    NetworkSection& section = network();
    const Route wifi{QStringLiteral("Connected"), true, QStringLiteral("Wi-Fi"), QStringLiteral("wlan0"), true};
    // The legends follow the newest of the two points. 1,234,567 reads 1.2 MB/s and 2,000 reads 2
    // kB/s, so the units step by thousands and not by 1024.
    section.show(wifi, WiFiReading{-50, -90, 6, 1300}, {{10, 20}, {1'234'567, 2'000}}, {});
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Link rate"))), QStringLiteral("1,300 Mbps"));
    EXPECT_EQ(section.downloadLegend()->text(), QStringLiteral("1.2 MB/s"));
    EXPECT_EQ(section.uploadLegend()->accessibleName(), QStringLiteral("Upload, 2 kB/s"));
    EXPECT_EQ(section.graph()->points().size(), 2u);
    // A speed that is not a number, is negative or does not fit a signed 64-bit integer shows the
    // same dash as no traffic, in place of a misleading figure.
    for (const double odd : {std::nan(""), -5.0, 0x1p63}) {
        section.show(wifi, std::nullopt, {{odd, odd}}, {});
        EXPECT_EQ(section.downloadLegend()->text(), QStringLiteral("—")) << odd;
    }
    renderWindow(QStringLiteral("dashboard-network-traffic"));
}

// Takes one section from an unknown route to a known one and then through new counter values, all
// by way of the model.
TEST_F(Sections, NetworkFollowsTheModelsRoute)
{
    ModelFixture::network.setInterface(QStringLiteral("eth0"), 4, platform::network::LinkCounters{1000, 500});
    NetworkSection& section = network();
    model->select(Module::network);
    startLoop();
    // The interface and its counters are already known, but they do not make a route: the section
    // keeps checking until a path is posted.
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Connection type"))), QStringLiteral("Checking"));
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("Checking route"));
    ModelFixture::network.postPath({platform::network::PathStatus::satisfied,
        {platform::network::NetworkInterface{QStringLiteral("eth0"), platform::network::InterfaceType::wiredEthernet}},
        {platform::network::InterfaceType::wiredEthernet}});
    settle();
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Interface"))), QStringLiteral("eth0"));
    // A QPointer becomes null when its widget is deleted. The comparison further down would
    // therefore fail for a rebuilt legend even if the new one happened to get the old address.
    const QPointer<InkText> legend = section.downloadLegend();
    // The download counter goes from 1000 to 2000 and then to 3,236,567 while the upload counter
    // stays at 500. Time is advanced after each change so that the model can sample it.
    for (const std::uint64_t down : {2000u, 3'236'567u}) {
        ModelFixture::network.setInterface(QStringLiteral("eth0"), 4, platform::network::LinkCounters{down, 500});
        advance(1);
    }
    // Stops the test here if nothing was sampled, because back on an empty list is undefined.
    ASSERT_FALSE(model->traffic().empty());
    EXPECT_EQ(section.downloadLegend(), legend.data()) << "the legend is kept, not rebuilt";
    // The expected text comes from the model's own newest point, so this checks that the section
    // agrees with the model and not how the speed is worked out.
    EXPECT_EQ(section.downloadLegend()->text(), Measures::speed(model->traffic().back().down));
    EXPECT_EQ(section.graph()->points(), model->traffic());
}

// Follows the section from no volume to two, through a choice in the picker, and back to one when
// the chosen volume disappears.
TEST_F(Sections, StorageShowsTheShownVolumeAndFollowsThePicker)
{
    StorageSection& section = storage();
    EXPECT_EQ(section.volumePicker(), nullptr);
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("—"));
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("Capacity unavailable"));
    EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("storage-no-volume"))->isVisible());
    EXPECT_EQ(section.changes()->volume(), std::nullopt);
    renderWindow(QStringLiteral("dashboard-storage-no-volume"));

    // With 4,000,000 of 1,000,000,000 bytes free, 996,000,000 are used, a share of 0.996. The
    // instrument rounds that to 100%, while the strip below must keep the exact fraction.
    volumes.addVolume(
        QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("System"), 1'000'000'000, 4'000'000, true});
    volumes.addVolume(QStringLiteral("/media/a-very-long-volume-name-for-the-picker"),
        platform::volumes::VolumeValues{QStringLiteral("A volume with a very long name that must stay on one line"),
            2'000'000'000, 1'000'000'000, true});
    startLoop();
    ASSERT_NE(section.volumePicker(), nullptr);
    EXPECT_EQ(section.volumePicker()->count(), 2);
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("100%")) << "99.6 % full";
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("System · Used"));
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Capacity"))), Measures::bytes(1'000'000'000));
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Used"))), Measures::bytes(996'000'000));
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Available"))), Measures::bytes(4'000'000));
    EXPECT_DOUBLE_EQ(section.strip()->fraction(), 0.996);
    EXPECT_EQ(section.strip()->height(), 13);

    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test sends
    // the signal itself to act as the user.
    section.volumePicker()->setCurrentIndex(1);
    emit section.volumePicker()->activated(1);
    settle();
    // The second volume has half of its 2,000,000,000 bytes free, so a reading of 50% shows that
    // the instrument has moved to it.
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("50%"));
    EXPECT_EQ(section.changes()->volume(), model->volume()) << "the history follows the shown volume";
    EXPECT_LE(section.volumePicker()->sizeHint().width(), 300) << "a long name does not widen the panel";
    renderWindow(QStringLiteral("dashboard-storage-picked"));

    // The picked volume goes away: the first one shows and the picker selects it.
    volumes.clear();
    volumes.addVolume(
        QStringLiteral("/"), platform::volumes::VolumeValues{QStringLiteral("System"), 1'000'000'000, 4'000'000, true});
    // The model has to read the changed list before the section can follow. The picker must then
    // fall back to index 0, since the index chosen earlier is past the end of a list of one.
    model->refresh();
    settle();
    EXPECT_EQ(section.volumePicker()->count(), 1);
    EXPECT_EQ(section.volumePicker()->currentIndex(), 0);
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("System · Used"));
}

// Checks the rounding of the used share at both ends of the range, without building a section.
TEST_F(Sections, StorageCapacityReadings)
{
    struct Case {
        std::int64_t total;
        std::int64_t free;
        QString value;
    };
    // The share is the total less the free space, rounded to a whole percent: 996 of 1000 is 99.6
    // and reads 100%, 4 of 1000 is 0.4 and reads 0%, and 720 of 1000 reads 72%.
    for (const Case& c : {Case{1000, 4, QStringLiteral("100%")}, Case{1000, 996, QStringLiteral("0%")},
             Case{1000, 0, QStringLiteral("100%")}, Case{1000, 280, QStringLiteral("72%")}}) {
        const InstrumentReading reading =
            StorageSection::capacityReading(volumeOf(QStringLiteral("/"), QStringLiteral("Disk"), c.total, c.free));
        EXPECT_EQ(reading.value, c.value) << c.free;
        EXPECT_EQ(reading.detail, QStringLiteral("Disk · Used"));
        EXPECT_TRUE(reading.notes.empty());
    }
    // A capacity that was never valid reads 0 %, not "nan%".
    Volume empty = volumeOf(QStringLiteral("/"), QStringLiteral("Disk"), 0, 0);
    EXPECT_EQ(StorageSection::capacityReading(empty).value, QStringLiteral("0%"));
}

// Puts the folder part through its states by hand: idle, a full result, partial results, an empty
// folder, a running scan and a failure. The three arguments of showFolder are the result, whether
// a scan is running and the failure text.
TEST_F(Sections, StorageFolderBreakdownStates)
{
    StorageSection& section = storage(VeskFinish::monochrome, ColorScheme::dark);
    const QString readOnly = QStringLiteral("Read-only. Excludes hidden files and symbolic links.");
    EXPECT_TRUE(section.chooseButton()->isVisible());
    EXPECT_FALSE(section.cancelButton()->isVisible());
    EXPECT_EQ(section.folderNote(), readOnly);

    // Two categories are equal in size and listed with Video first, to expose the order used for
    // ties. The sizes add up to 3010, the total expected in the folder's row.
    FolderSummary folder{QStringLiteral("Projects"),
        {{QStringLiteral("Video"), 500}, {QStringLiteral("Audio"), 500}, {QStringLiteral("Documents"), 2000},
            {QStringLiteral("A category whose name is far too long for its column"), 10}},
        1240, 0, false};
    section.showFolder(folder, false, std::nullopt);
    EXPECT_EQ(
        valueOf(section.row(QStringLiteral("Projects"))), QStringLiteral("1240 files · ") + Measures::bytes(3010));
    // The largest category comes first, and equal sizes are ordered by name, so Audio moves ahead
    // of Video although the folder lists it second.
    const std::vector<std::pair<QString, QString>> expected{{QStringLiteral("Documents"), Measures::bytes(2000)},
        {QStringLiteral("Audio"), Measures::bytes(500)}, {QStringLiteral("Video"), Measures::bytes(500)},
        {QStringLiteral("A category whose name is far too long for its column"), Measures::bytes(10)}};
    EXPECT_EQ(section.categoryRows(), expected);
    EXPECT_EQ(section.partialScanText(), QString());
    renderWindow(QStringLiteral("dashboard-storage-breakdown"));

    struct Partial {
        std::int64_t skipped;
        bool reachedLimit;
        QString text;
    };
    // The wording depends on the limit: once it is reached the unreadable count is given even when
    // it is 0, and without it the count stands alone followed by "entries". The count itself has
    // no group mark, as 1234 shows.
    for (const Partial& p :
        {Partial{0, true, QStringLiteral("Partial scan · 100,000 entry limit reached · 0 unreadable")},
            Partial{3, false, QStringLiteral("Partial scan · 3 unreadable entries")},
            Partial{1234, true, QStringLiteral("Partial scan · 100,000 entry limit reached · 1234 unreadable")}}) {
        // Only these two fields change between passes, so any difference in the text comes from
        // them.
        folder.skipped = p.skipped;
        folder.reachedLimit = p.reachedLimit;
        section.showFolder(folder, false, std::nullopt);
        EXPECT_EQ(section.partialScanText(), p.text);
    }
    renderWindow(QStringLiteral("dashboard-storage-partial"));

    // An empty folder: its row with nothing in it, no categories.
    section.showFolder(FolderSummary{QStringLiteral("Empty"), {}, 0, 0, false}, false, std::nullopt);
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Empty"))), QStringLiteral("0 files · ") + Measures::bytes(0));
    EXPECT_TRUE(section.categoryRows().empty());

    // While a scan runs the cancel button takes the place of the choose button, and the categories
    // shown before must be gone.
    section.showFolder(std::nullopt, true, std::nullopt);
    EXPECT_FALSE(section.chooseButton()->isVisible());
    EXPECT_TRUE(section.cancelButton()->isVisible());
    EXPECT_TRUE(section.categoryRows().empty());
    renderWindow(QStringLiteral("dashboard-storage-scanning"));

    // The failure text takes the place of the usual read-only note, and the choose button is back
    // so that another folder can be tried.
    section.showFolder(std::nullopt, false, QStringLiteral("The selected folder could not be opened."));
    EXPECT_TRUE(section.chooseButton()->isVisible());
    EXPECT_EQ(section.folderNote(), QStringLiteral("The selected folder could not be opened."));
}

// Runs real scans of folders, one cancelled and one finished, to see that a cancelled scan leaves
// nothing behind and does not block the next.
TEST_F(Sections, StorageScansThroughTheModel)
{
    StorageSection& section = storage();
    model->scan(folderWith(QStringLiteral("Notes"), 3));
    // Checked without settling first: the running state has to show as soon as scan returns.
    // Settling here could let the scan finish before it is cancelled.
    EXPECT_TRUE(section.cancelButton()->isVisible());
    section.cancelButton()->click();
    settle();
    EXPECT_TRUE(section.chooseButton()->isVisible());
    EXPECT_TRUE(section.categoryRows().empty());

    model->scan(folderWith(QStringLiteral("Letters"), 2));
    settle();
    // The two files hold 10 bytes together and all count as documents, hence the single category.
    EXPECT_EQ(valueOf(section.row(QStringLiteral("Letters"))), QStringLiteral("2 files · ") + Measures::bytes(10));
    ASSERT_EQ(section.categoryRows().size(), 1u);
    EXPECT_EQ(section.categoryRows().front().first, QStringLiteral("Documents"));
}

// Covers the page before its first sample, with two samples, and for a module without a reading,
// then the texts of its statistics.
TEST_F(Sections, PerformanceShowsTheReadingAndTheLastMinute)
{
    PerformanceSection& section = performance(Module::cpu);
    // Before the first sample.
    EXPECT_EQ(section.dial()->reading().value, QStringLiteral("—"));
    EXPECT_EQ(section.readingText()->text(), QStringLiteral("Sampling activity"));
    EXPECT_EQ(section.readingText()->objectName(), QStringLiteral("performance-reading"));
    EXPECT_FALSE(section.showsUtilization());
    EXPECT_EQ(section.plot()->trace().points.size(), 0u);
    EXPECT_EQ(section.average(), QStringLiteral("—"));
    EXPECT_EQ(section.peak(), QStringLiteral("—"));
    EXPECT_EQ(section.plot()->height(), 125);
    EXPECT_EQ(section.dial()->width(), 128);
    ASSERT_NE(section.chassis(), nullptr);
    // The reading is dark although the section was placed in the light scheme, so it does not
    // simply take over the window's scheme.
    EXPECT_EQ(ViewEnvironment::of(section.readingText()).scheme, ColorScheme::dark);
    renderWindow(QStringLiteral("dashboard-performance-sampling"));

    const Date now = clock.now();
    // Two samples of 0.2 and 0.3 give an average of 25% and a peak of 30%. Unequal values are
    // needed to tell the two statistics apart.
    ActivityTrace trace{{{now.adding(-1), 0.2}, {now, 0.3}}};
    section.show({QStringLiteral("30%"), QStringLiteral("CPU activity"), 0.3, {}}, trace);
    EXPECT_EQ(section.average(), QStringLiteral("25%"));
    EXPECT_EQ(section.peak(), QStringLiteral("30%"));
    EXPECT_TRUE(section.showsUtilization());
    EXPECT_EQ(section.readingText()->accessibleName(), QStringLiteral("CPU activity"));
    renderWindow(QStringLiteral("dashboard-performance-cpu"));

    // This reading has a text but no fraction, and the trace is empty. The page must then show no
    // utilization and describe the plot as having no samples.
    PerformanceSection& gpu = performance(Module::gpu, VeskFinish::monochrome, ColorScheme::dark);
    gpu.show({QStringLiteral("—"), QStringLiteral("GPU activity unavailable on this computer"), std::nullopt, {}}, {});
    EXPECT_EQ(gpu.module(), Module::gpu);
    EXPECT_FALSE(gpu.showsUtilization());
    EXPECT_EQ(gpu.plot()->accessibleDescription(), QStringLiteral("No samples"));
    renderWindow(QStringLiteral("dashboard-performance-gpu-unavailable"));

    struct Statistic {
        std::optional<double> value;
        QString text;
    };
    // An absent value is a dash, but a value that is not a number reads 0%. 0.426 rounds to 43%,
    // and 1.5 is held at 100%.
    for (const Statistic& s : {Statistic{std::nullopt, QStringLiteral("—")}, Statistic{0.426, QStringLiteral("43%")},
             Statistic{1.5, QStringLiteral("100%")}, Statistic{std::nan(""), QStringLiteral("0%")}})
        EXPECT_EQ(PerformanceSection::statisticValue(s.value), s.text);
}

TEST_F(Sections, PerformanceFollowsTheModelsSamples)
{
    ModelFixture::performance.setCpuLoad(platform::performance::CpuLoad{100, 0, 900, 0});
    PerformanceSection& section = performance(Module::cpu);
    model->select(Module::cpu);
    startLoop();
    advance(1);
    // The ticks are added between two advances, so that the second sample finds counters that
    // differ from the first.
    ModelFixture::performance.addTicks(platform::performance::CpuLoad{50, 0, 50, 0});
    advance(1);
    const auto found = model->activityTraces().find(Module::cpu);
    // An end iterator must not be dereferenced, so the test stops here if the model kept no trace
    // for the module.
    ASSERT_NE(found, model->activityTraces().end());
    EXPECT_EQ(section.plot()->trace(), found->second);
    EXPECT_EQ(section.dial()->reading(), model->reading(Module::cpu));
    EXPECT_EQ(section.readingText()->text(), QStringLiteral("CPU activity"));
}
