/*
 * Checks the files that programs exchange through a shared container folder: where they lie, what
 * text they hold, and what a reader or writer gets when something is wrong. Small helpers build
 * the snapshots, which go through encode and decode in memory and through write and read on disk.
 * Failed reads give an empty result, while failed writes throw. The two round trips on disk need a
 * container without files at the start.
 */
#include "shared/CacheWidgetStatus.h"
#include "shared/FileError.h"
#include "shared/VeskError.h"
#include "shared/VeskSnapshot.h"
#include "shared/WidgetMusicSnapshot.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

namespace {

InstrumentReading reading(const char* value, std::optional<double> fraction = std::nullopt)
{
    return InstrumentReading{value, QStringLiteral("detail"), fraction, {}};
}

// 788918400 seconds is 9131 days after the start of 2001, so midnight UTC on 1 January 2026. The
// optional fields stay unset.
VeskSnapshot minimal()
{
    return VeskSnapshot(Date::fromReference(788918400), reading("42%", 0.42), reading("80%", 0.8), reading("Wi-Fi"),
        reading("120 GB", 0.6));
}

// Fills optional fields as well, so that one lost on the way breaks the equality checks. The half
// second in the time shows that fractions survive. The artwork is the 8-byte PNG signature, passed
// with its length.
VeskSnapshot everything()
{
    return VeskSnapshot(Date::fromReference(788918400.5), reading("42%", 0.42), reading("80%", 0.8), reading("Wi-Fi"),
        reading("120 GB", 0.6), VeskAppearance::dark, VeskFinish::monochrome, reading("Song", 0.3), true,
        WidgetPlaybackPosition{Date::fromReference(788918390), 12.5, 240}, QByteArray("\x89PNG\r\n\x1a\n", 8),
        reading("3 events"), Date::fromReference(788914800), reading("7°", 0.5));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE leaves by a plain return, so the helper must return void, and a failure here
    // ends the helper but not the calling test.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The platform gives no container: the data folder cannot be made.
void withoutContainer()
{
    // A plain file stands where a folder is needed, so nothing can be created below it. The
    // variable holds for the whole process, so this must run before a path is looked up.
    const QString blocker = test::TestEnvironment::current().home() + QStringLiteral("/not-a-folder");
    writeFile(blocker, "x");
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker + QStringLiteral("/share")));
}

} // namespace

TEST(ExchangeFiles, LieSideBySideInTheContainer)
{
    EXPECT_EQ(VeskSnapshot::groupID(), QStringLiteral("TESTGROUP.gr.marovin.vesk"));
    const QString container =
        test::TestEnvironment::current().dataHome() + QStringLiteral("/TESTGROUP.gr.marovin.vesk");
    EXPECT_EQ(VeskSnapshot::file(), container + QStringLiteral("/snapshot-v1.json"));
    EXPECT_EQ(WidgetMusicSnapshot::file(), container + QStringLiteral("/music-widget-v1.json"));
    EXPECT_EQ(CacheWidgetStatus::file(), container + QStringLiteral("/cache-scan-v1.json"));
    // In Qt's permission bits 0x0070 is the group and 0x0007 everyone else, so only the owner may
    // have access.
    EXPECT_EQ(QFileInfo(container).permissions() & 0x0077, 0);

    // The group becomes a folder name, so a missing or empty one, or one that climbs out with
    // "..", must give no path.
    EXPECT_FALSE(VeskSnapshot::file(std::nullopt));
    EXPECT_FALSE(VeskSnapshot::file(QString()));
    EXPECT_FALSE(VeskSnapshot::file(QStringLiteral("../escape")));
}

TEST(ExchangeFiles, WithoutAContainerEveryReadIsAbsentAndWritesFail)
{
    withoutContainer();
    EXPECT_FALSE(VeskSnapshot::file());
    EXPECT_FALSE(WidgetMusicSnapshot::file());
    EXPECT_FALSE(VeskSnapshot::read());
    EXPECT_FALSE(WidgetMusicSnapshot::read());
    EXPECT_FALSE(CacheWidgetStatus::read());

    // The two writers report the missing container differently, one with a message and one with a
    // code. ADD_FAILURE is needed because a write that returned normally would otherwise pass.
    try {
        CacheWidgetStatus(QStringLiteral("Caches"), 10, 2, Date::fromReference(0)).write();
        ADD_FAILURE() << "wrote without a container";
    } catch (const VeskError& error) {
        EXPECT_EQ(error.message(), "Widget storage unavailable.");
    }
    try {
        WidgetMusicSnapshot(std::nullopt, false, std::nullopt, std::nullopt).write();
        ADD_FAILURE() << "wrote without a container";
    } catch (const FileError& error) {
        EXPECT_EQ(error.code(), FileError::Code::noSuchFile);
    }
}

TEST(VeskSnapshot, LeavesAbsentFieldsOutAndComesBackWhole)
{
    const QByteArray bare = encode(minimal());
    const auto object = json::parse(bare);
    ASSERT_TRUE(object);
    // The keys are compared as a sequence, so this checks their written order as well as which
    // ones are there.
    std::vector<std::string> keys;
    for (const auto& [key, value] : object->items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"time", "audio", "power", "network", "storage"}));
    EXPECT_EQ(decode<VeskSnapshot>(bare), minimal());

    const VeskSnapshot full = everything();
    const QByteArray text = encode(full);
    EXPECT_TRUE(text.contains(R"("appearance":"dark","finish":"monochrome")"));
    EXPECT_TRUE(text.contains(R"("musicArtwork":"iVBORw0KGgo=")"));
    EXPECT_EQ(decode<VeskSnapshot>(text), full);
}

TEST(VeskSnapshot, DecodingRefusesTheWholeFile)
{
    const QByteArray good = encode(everything());
    EXPECT_TRUE(decode<VeskSnapshot>(QByteArray(good).replace("{\"time\"", "{\"later\":1,\"time\"")));
    for (const auto& [from, to] : std::vector<std::pair<QByteArray, QByteArray>>{
             {R"("time":788918400.5,)", ""},
             {R"("dark")", R"("sepia")"},
             {R"("monochrome")", R"("Monochrome")"},
             {R"("musicPlaying":true)", R"("musicPlaying":1)"},
             {R"("iVBORw0KGgo=")", R"("iVBORw0KGgo")"},
             {R"("elapsed":12.5)", R"("elapsed":"12.5")"},
         }) {
        // If a fragment no longer occurs, replace changes nothing and the valid text would decode;
        // this names the stale fragment instead of blaming the decoder.
        ASSERT_TRUE(good.contains(from)) << from.constData();
        EXPECT_FALSE(decode<VeskSnapshot>(QByteArray(good).replace(from, to))) << to.constData();
    }
}

TEST(VeskSnapshot, SubscriptByModule)
{
    const VeskSnapshot bare = minimal();
    EXPECT_EQ(bare[Module::overview], (InstrumentReading{"VESK", "Overview", std::nullopt, {}}));
    EXPECT_EQ(bare[Module::audio], bare.audio);
    EXPECT_EQ(bare[Module::storage], bare.storage);
    // A module without a reading of its own answers with this placeholder rather than failing, so
    // callers can show any subscript result directly.
    const InstrumentReading waiting{QStringLiteral("\u2014"), "Set up in Tallowmere", std::nullopt, {}};
    EXPECT_EQ(VeskSnapshot::awaitingSetup(), waiting);
    for (Module module :
        {Module::cpu, Module::music, Module::calendar, Module::weather, Module::days, Module::assistant})
        EXPECT_EQ(bare[module], waiting) << rawValue(module);

    const VeskSnapshot full = everything();
    EXPECT_EQ(full[Module::music], *full.music);
    EXPECT_EQ(full[Module::weather], *full.weather);
    EXPECT_EQ(full[Module::timer], waiting);
}

TEST(VeskSnapshot, WritesAtomicallyAndReadsBack)
{
    const auto location = VeskSnapshot::file();
    ASSERT_TRUE(location);
    EXPECT_FALSE(VeskSnapshot::read());

    everything().write(*location);
    EXPECT_EQ(VeskSnapshot::read(), everything());
    EXPECT_EQ(VeskSnapshot::read(location), everything());

    // A number that cannot be encoded refuses the write and keeps the old file.
    const QByteArray before = contents(*location);
    VeskSnapshot broken = minimal();
    // JSON has no form for NaN, so encoding must fail before the file is touched. The folder
    // listing further down also shows that no temporary file stays behind.
    broken.musicPosition = WidgetPlaybackPosition{Date::fromReference(0), std::numeric_limits<double>::quiet_NaN(), 10};
    EXPECT_THROW(broken.write(*location), VeskError);
    EXPECT_EQ(contents(*location), before);
    EXPECT_EQ(QDir(QFileInfo(*location).path()).entryList(QDir::Files), QStringList{"snapshot-v1.json"});

    // The parent folder "snapshot-v1.json.d" was never made, so this fails in the file system, not
    // in the encoder, and throws the other error type.
    EXPECT_THROW(minimal().write(*location + QStringLiteral(".d/inside.json")), FileError);

    writeFile(*location, "{\"time\":");
    EXPECT_FALSE(VeskSnapshot::read());
}

TEST(CacheWidgetStatus, FileRoundTrip)
{
    EXPECT_FALSE(CacheWidgetStatus::read());
    // 8589934592 is 2 to the power of 33, so a byte count cut to 32 bits would show up in the
    // text.
    CacheWidgetStatus status(QStringLiteral("Xcode"), 8'589'934'592, 12000, Date::fromReference(788918400));
    EXPECT_EQ(encode(status).toStdString(),
        R"({"folder":"Xcode","bytes":8589934592,"files":12000,"updated":788918400.0,"needsFolder":false})");
    status.write();
    EXPECT_EQ(CacheWidgetStatus::read(), status);

    status.needsFolder = true;
    status.emptyTrashEnabled = true;
    status.write();
    EXPECT_EQ(CacheWidgetStatus::read(), status);

    // The first text lacks needsFolder, the second lacks folder and the third gives files a
    // fraction; none may decode.
    for (const char* text : {R"({"folder":"x","updated":0})", R"({"updated":0,"needsFolder":false})",
             R"({"folder":"x","updated":0,"needsFolder":false,"files":1.5})"})
        EXPECT_FALSE(decode<CacheWidgetStatus>(text)) << text;
}
