/*
 * Checks when one music snapshot counts as different from the one before it, and how a snapshot is
 * kept in its file. The newer snapshot is asked, with the previous one and the date of the
 * comparison. The previous position is projected to that date and the newer elapsed time is held
 * against it as it stands, so ordinary playback makes no difference. The last test writes the
 * snapshot file and must start where none exists yet.
 */
#include "shared/FileError.h"
#include "shared/VeskError.h"
#include "shared/WidgetMusicSnapshot.h"

#include <QFile>

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

namespace {

const Date t = Date::fromReference(788918400);

// Everything except playback state and position is fixed here, so a difference between two records
// comes from those two arguments alone.
WidgetMusicSnapshot record(std::optional<bool> playing, std::optional<WidgetPlaybackPosition> position)
{
    return WidgetMusicSnapshot(InstrumentReading{"Song", "Artist", 0.5, {"Album"}}, playing, position,
        QByteArray("art"), QStringLiteral("spotify"), QStringLiteral("Album"));
}

WidgetPlaybackPosition at(double elapsed, Date sampled, double duration = 200)
{
    return WidgetPlaybackPosition{sampled, elapsed, duration};
}

} // namespace

TEST(WidgetMusicSnapshot, PositionsThatPlaybackExplainsDoNotDiffer)
{
    struct Case {
        const char* what;
        std::optional<bool> playing;
        std::optional<WidgetPlaybackPosition> before;
        std::optional<WidgetPlaybackPosition> after;
        Date date;
        bool differs;
    };
    // While playing, the earlier position moves on by the date minus its sample time: 10 s sampled
    // at t stands at 15 s at t + 5, so 18 is 3 s off and passes, while 18.5 and 11.9 are too far.
    // Paused or unknown, it stays at 10 however late the date. The projection stops at the
    // duration, 198 + 10 giving 200 and not 208, and does not run backwards for a date before the
    // sample.
    const std::vector<Case> table{
        {"only sampledAt differs", true, at(10, t), at(15, t.adding(5)), t.adding(5), false},
        {"playing on, 5 s later", true, at(10, t), at(15, t), t.adding(5), false},
        {"exactly 3 s off", true, at(10, t), at(18, t), t.adding(5), false},
        {"3.5 s off", true, at(10, t), at(18.5, t), t.adding(5), true},
        {"3 s behind", true, at(10, t), at(12, t), t.adding(5), false},
        {"seek back", true, at(10, t), at(11.9, t), t.adding(5), true},
        {"longer track", true, at(10, t), at(15, t, 201), t.adding(5), true},
        {"paused, small drift", false, at(10, t), at(12, t), t.adding(500), false},
        {"paused, seek", false, at(10, t), at(13.5, t), t.adding(1), true},
        {"unknown state counts as paused", std::nullopt, at(10, t), at(12, t), t.adding(60), false},
        {"projection caps at the duration", true, at(198, t), at(200, t), t.adding(10), false},
        {"date before the sample", true, at(10, t), at(10, t), t.adding(-30), false},
        {"position appears", true, std::nullopt, at(10, t), t, true},
        {"position goes", true, at(10, t), std::nullopt, t, true},
        {"no positions", true, std::nullopt, std::nullopt, t.adding(99), false},
    };
    for (const Case& c : table) {
        const auto previous = record(c.playing, c.before);
        // The receiver is the newer record. With the two swapped, the wrong position would be
        // projected.
        EXPECT_EQ(record(c.playing, c.after).differsFrom(previous, c.date), c.differs) << c.what;
    }
}

TEST(WidgetMusicSnapshot, AnyOtherFieldDiffers)
{
    // Comparing at the sample time itself adds nothing to the position, so the edit below is the
    // only cause of a difference.
    const WidgetMusicSnapshot base = record(true, at(10, t));
    EXPECT_TRUE(base.differsFrom(std::nullopt, t));
    EXPECT_FALSE(base.differsFrom(base, t));

    std::vector<std::pair<const char*, WidgetMusicSnapshot>> changed;
    auto change = [&](const char* what, auto edit) {
        WidgetMusicSnapshot copy = base;
        edit(copy);
        changed.emplace_back(what, copy);
    };
    change("source", [](auto& r) { r.sourceIdentifier = QStringLiteral("appleMusic"); });
    change("no source", [](auto& r) { r.sourceIdentifier.reset(); });
    change("album", [](auto& r) { r.album = QStringLiteral("Other"); });
    change("no reading", [](auto& r) { r.reading.reset(); });
    change("fraction", [](auto& r) { r.reading->fraction = 0.6; });
    change("fraction gone", [](auto& r) { r.reading->fraction.reset(); });
    change("notes", [](auto& r) { r.reading->notes.push_back("more"); });
    change("paused", [](auto& r) { r.playing = false; });
    change("unknown state", [](auto& r) { r.playing.reset(); });
    change("artwork bytes", [](auto& r) { r.artwork = QByteArray("ART"); });
    change("no artwork", [](auto& r) { r.artwork.reset(); });
    for (const auto& [what, other] : changed) {
        EXPECT_TRUE(other.differsFrom(base, t)) << what;
        // Asked both ways round, so a value that appears counts as much as one that goes.
        EXPECT_TRUE(base.differsFrom(other, t)) << what;
    }
}

TEST(WidgetMusicSnapshot, FileRoundTripAndRefusedNumbers)
{
    EXPECT_FALSE(WidgetMusicSnapshot::read());
    const WidgetMusicSnapshot music = record(true, at(10, t));
    music.write();
    EXPECT_EQ(WidgetMusicSnapshot::read(), music);

    const WidgetMusicSnapshot empty(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    // Absent fields are left out of the JSON instead of being written as null, and a missing field
    // reads back as absent.
    EXPECT_EQ(encode(empty), "{}");
    EXPECT_EQ(decode<WidgetMusicSnapshot>("{}"), empty);

    QFile file(*WidgetMusicSnapshot::file());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // JSON has no number for infinity, so this write throws. The bytes read beforehand show that
    // the failed write leaves the last good snapshot in place.
    const auto broken = record(true, at(std::numeric_limits<double>::infinity(), t));
    EXPECT_THROW(broken.write(), VeskError);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(WidgetMusicSnapshot::read(), music);

    // A position without its duration, or a value of the wrong type, refuses the whole snapshot
    // and is not taken as an absent field.
    EXPECT_FALSE(decode<WidgetMusicSnapshot>(R"({"position":{"sampledAt":0,"elapsed":1}})"));
    EXPECT_FALSE(decode<WidgetMusicSnapshot>(R"({"playing":"yes"})"));
}
