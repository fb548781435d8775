// The pet's phrases and its daily musical meal, on the manual clock in the test main's zone.
#include "app/pet/PetAccessoryPanel.h"
#include "tests/pet/CompanionFixture.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace vesk;
using test::Pet;
using Pose = CompanionPanel::Pose;

namespace {

// Handing this to setPlayingSource() means music is playing, and std::nullopt means it has
// stopped.
const QString player = QStringLiteral("org.example.player.desktop");

// A pet on a spring day whose waits between phrases are their shortest, so a test knows when the
// next phrase is due.
struct Talk : Pet {
    explicit Talk(QTime time = QTime(14, 0))
    {
        // The wall clock is set before show() builds the pet, on the same date that today() uses,
        // so a record made with today() falls on the pet's current day.
        clock.setWall(calendar.date(QDate(2026, 5, 12), time));
        // Each draw gives its lower bound, which puts the first phrase exactly 300 s after the pet
        // appears.
        draw = [](int lower, int) { return lower; };
    }
    // The record goes into the defaults before make(), so the pet starts from it; anchor() needs
    // the pet that make() built.
    void show(const QByteArray& record = R"({"enabled":true})")
    {
        defaults->setData(test::key, record);
        make();
        anchor();
    }
    Date today(QTime time) const { return calendar.date(QDate(2026, 5, 12), time); }
    // A hidden pet and a silent one both read as nullopt, so a test that cares about the
    // difference has to check overlay() itself.
    std::optional<QString> said() const
    {
        if (!pet->overlay() || !pet->overlay()->bubble())
            return std::nullopt;
        return pet->overlay()->bubble()->label()->text();
    }
    bool feeding() const { return pet->overlay() && pet->overlay()->isFeeding(); }
    // Seconds until the pet next says something, when it does within `limit`.
    std::optional<double> untilSpeech(double limit, double step = 1)
    {
        // The check comes before the advance, so a bubble already up gives 0, and the answer is
        // exact only to one step. A step must be shorter than a bubble's life: the invitation
        // stays 7 s, so steps of 5 cannot jump over it. After a nullopt the clock has run one step
        // past the last check.
        for (double t = 0; t <= limit; t += step) {
            if (said())
                return t;
            clock.advance(step);
        }
        return std::nullopt;
    }
};

// JSON meal records relative to the test day.
QByteArray record(const Talk& t, const char* field, QTime time)
{
    // The fixed format with three decimals keeps the time whole. The default format has six
    // significant digits and would turn 123456789 into 1.23457e+08, 211 s off.
    return QByteArray(R"({"enabled":true,"meal":{")") + field + R"(":)"
        + QByteArray::number(t.today(time).secondsSinceReference, 'f', 3) + "}}";
}

} // namespace

TEST(Talk, APlayfulPetSpeaksFirstWithinItsIntervalAndCalmRestartsTheWait)
{
    // Uniformly random waits here: only the interval is fixed.
    Pet p;
    p.clock.setWall(p.calendar.date(QDate(2026, 5, 12), QTime(14, 0)));
    // A pet fed just now does not ask for its meal, so the first bubble has to be a phrase and not
    // the invitation that comes after 8 s.
    const QByteArray fed = QByteArray(R"({"enabled":true,"meal":{"fed":)")
        + QByteArray::number(p.clock.now().secondsSinceReference, 'f', 3) + "}}";
    p.defaults->setData(test::key, fed);
    p.make();
    p.anchor();
    const auto said = [&] { return p.pet->overlay()->bubble() != nullptr; };
    p.clock.advance(299);
    EXPECT_FALSE(said());
    // The clock jumped 299 s at once, so a bubble that came and went in between would escape
    // said(); it would still have left this record.
    EXPECT_FALSE(p.defaults->contains(test::key + "-words")) << "nothing drawn is stored before it shows";
    double t = 299;
    // A pet that stays silent leaves the loop with t at 601, so a missing phrase and a late one
    // both fail below.
    while (!said() && t < 601) {
        p.clock.advance(1);
        ++t;
    }
    EXPECT_TRUE(said());
    EXPECT_LE(t, 600);
    const auto words = decode<PetMessages>(*p.defaults->data(test::key + "-words"));
    ASSERT_TRUE(words);
    EXPECT_EQ(*words, p.pet->words());
    EXPECT_EQ(p.pet->overlay()->bubble()->label()->text(), PetMessages::lines()[std::size_t(*words->last)]);

    p.clock.advance(7);
    p.pet->setPersonality(PetPersonality::calm);
    // These seconds count from the change of personality, not from the phrase 7 s before it.
    p.clock.advance(599);
    EXPECT_FALSE(said()) << "a calm pet waits at least 600 seconds";
    t = 599;
    while (!said() && t < 901) {
        p.clock.advance(1);
        ++t;
    }
    EXPECT_TRUE(said());
    EXPECT_LE(t, 900);
}

TEST(Talk, APhraseDueWhileEatingWaitsForTheMealToEnd)
{
    Talk t;
    // Asked at 13:00 and now 14:00: the pet has had today's invitation and is still hungry, so
    // music alone starts the meal.
    t.show(record(t, "asked", QTime(13, 0)));
    t.clock.advance(299);
    // The meal starts at 299 s, one second before the phrase is due, so the phrase falls inside
    // it.
    t.pet->setPlayingSource(player);
    ASSERT_TRUE(t.feeding());
    const PetMessages before = t.pet->words();
    t.clock.advance(1);
    EXPECT_FALSE(t.said()) << "declined while eating";
    EXPECT_EQ(t.pet->words(), before) << "a declined phrase is not used up";
    // One second of the meal has already passed, so this lands exactly on its end.
    t.clock.advance(CompanionPanel::feastSeconds - 1);
    EXPECT_FALSE(t.feeding());
    EXPECT_EQ(t.pet->mealStatus(), QStringLiteral("Fed today"));
    // The limit of 3 lies above the 2 s allowed, so a slightly late phrase is reported with its
    // time and not as missing.
    const auto wait = t.untilSpeech(3, 0.25);
    ASSERT_TRUE(wait);
    EXPECT_LE(*wait, 2);
}

TEST(Talk, BubblesOffSilencesPhrasesAndMealsButNotTheDance)
{
    Talk t;
    t.show(record(t, "asked", QTime(13, 0)));
    EXPECT_EQ(t.pet->mealStatus(), QStringLiteral("Waiting for music"));
    QSignalSpy meal(t.pet.get(), &DeskCompanion::mealStatusChanged);
    t.pet->setBubbles(false);
    EXPECT_EQ(t.pet->mealStatus(), std::nullopt);
    EXPECT_EQ(meal.count(), 1);
    t.pet->setPlayingSource(player);
    EXPECT_FALSE(t.feeding());
    EXPECT_EQ(t.pet->overlay()->pose(), Pose::dance);
    // 1300 s would hold four of the shortest waits of 300 s, so a phrase loop that still ran would
    // be caught.
    EXPECT_FALSE(t.untilSpeech(1300, 5));
    // Even a phrase asked for directly stays unsaid while bubbles are off.
    t.pet->previewMessage();
    EXPECT_FALSE(t.said());
}

TEST(Talk, NappingAndFocusStopBothLoopsAndShowingAgainRestartsThem)
{
    struct Case {
        const char* name;
        // Called with true it makes the pet quiet, with false it ends that state again.
        std::function<void(Talk&, bool)> quiet;
    };
    const Case cases[] = {
        {"napping", [](Talk& t, bool on) { t.pet->setNapping(on); }},
        {"focus",
            [](Talk& t, bool on) {
                FocusProgress paused;
                t.pet->updateFocusPhase(on ? std::optional(paused) : std::nullopt);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Talk t;
        t.show();
        // Four seconds is halfway to the invitation, so the quiet state interrupts a wait that is
        // already running.
        t.clock.advance(4);
        c.quiet(t, true);
        EXPECT_FALSE(t.pet->canSpeak());
        EXPECT_FALSE(t.untilSpeech(1000, 5)) << "neither the invitation nor a phrase";
        c.quiet(t, false);
        EXPECT_TRUE(t.pet->canSpeak());
        // The full 8 s run again from here; a wait that merely resumed would speak after the
        // remaining 4.
        t.clock.advance(7.9);
        EXPECT_FALSE(t.said());
        t.clock.advance(0.1);
        EXPECT_EQ(t.said(), PetMeal::invitation) << "the meal loop starts over";
        t.clock.advance(300 - 8);
        // The first test is needed because an empty optional also differs from the invitation, so
        // silence would pass the second alone.
        EXPECT_TRUE(t.said() && t.said() != PetMeal::invitation) << "and the phrase loop, 300 s on";
    }
}

TEST(Talk, AfterMidnightThePetAsksForItsMealAndMusicFeedsIt)
{
    // Ten seconds before midnight: the meal at noon still counts for this day and stops counting
    // after the first advance.
    Talk t(QTime(23, 59, 50));
    t.show(record(t, "fed", QTime(12, 0)));
    EXPECT_EQ(t.pet->mealStatus(), QStringLiteral("Fed today"));
    QSignalSpy meal(t.pet.get(), &DeskCompanion::mealStatusChanged);
    t.clock.advance(10);
    EXPECT_EQ(meal.count(), 0) << "the turn of the day alone redraws nothing";
    EXPECT_FALSE(t.said());
    t.clock.advance(8);
    EXPECT_EQ(t.said(), PetMeal::invitation);
    EXPECT_EQ(t.pet->mealStatus(), QStringLiteral("Waiting for music"));
    // The one signal comes with the invitation, 8 s after midnight, when the status is seen to
    // change.
    EXPECT_EQ(meal.count(), 1);

    // Music during the invitation answers it at once.
    t.clock.advance(2);
    t.pet->setPlayingSource(player);
    EXPECT_FALSE(t.said());
    EXPECT_TRUE(t.feeding());
    t.clock.advance(CompanionPanel::feastSeconds);
    EXPECT_EQ(t.pet->mealStatus(), QStringLiteral("Fed today"));
    EXPECT_TRUE(t.stored()->meal->fed);
    // The stored meal carries the new day, so it is this feast and not the noon record the test
    // began with.
    EXPECT_EQ(t.calendar.day(*t.stored()->meal->fed), QDate(2026, 5, 13));
    // Music has to stop and start again, since a start is what would feed a hungry pet.
    t.pet->setPlayingSource(std::nullopt);
    t.pet->setPlayingSource(player);
    EXPECT_FALSE(t.feeding()) << "fed today: only a dance";
    EXPECT_EQ(t.pet->overlay()->pose(), Pose::dance);
}

TEST(Talk, MusicAlreadyPlayingFeedsWhenTheInvitationEnds)
{
    Talk t;
    t.show();
    t.pet->setPlayingSource(player);
    EXPECT_FALSE(t.feeding()) << "never invited: music only makes it dance";
    t.clock.advance(8);
    EXPECT_EQ(t.said(), PetMeal::invitation);
    EXPECT_FALSE(t.feeding());
    // The invitation is left to run its 7 s. Music that was already on does not cut it short,
    // unlike music that starts while it shows.
    t.clock.advance(7);
    EXPECT_FALSE(t.said());
    EXPECT_TRUE(t.feeding());
}

TEST(Talk, AHiddenHungryPetEatsWhenItIsShownAgain)
{
    Talk t;
    t.show(record(t, "asked", QTime(13, 0)));
    // With an entry here the overlay goes away, and clearing the list brings it back;
    // presentationChanged() makes the pet look again each time.
    t.fullScreen = {7};
    t.pet->presentationChanged();
    ASSERT_FALSE(t.pet->overlay());
    // Music starts while there is no overlay to eat in, so the meal has to begin from the later
    // return to view.
    t.pet->setPlayingSource(player);
    t.fullScreen.clear();
    t.pet->presentationChanged();
    ASSERT_TRUE(t.pet->overlay());
    EXPECT_TRUE(t.feeding());
}
