// The pet keeping focus sessions company, on the manual clock with the owner's reports by hand.
#include "app/pet/PetAccessoryPanel.h"
#include "tests/pet/CompanionFixture.h"

#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace vesk;
using test::Pet;
using Pose = CompanionPanel::Pose;

namespace {

// An enabled, anchored pet plus a 25 minute session that is only prepared here. Nothing reaches
// the pet until a test passes the session to updateFocus(), so a test can change settings first.
struct Buddy : Pet {
    FocusSession session;

    Buddy()
    {
        keep(R"({"enabled":true})");
        make();
        anchor();
        // Both dates come from the manual clock, so advancing by 25 * 60 = 1500 seconds from here
        // lands on the end.
        session = {clock.now(), clock.now().adding(25 * 60), std::nullopt, std::nullopt};
    }
    bool celebrating() const { return pet->overlay() && pet->overlay()->isCelebrating(); }
    // Empty when there is no overlay or no bubble, so a comparison with a phrase is then simply
    // false and needs no check for null first.
    std::optional<QString> said() const
    {
        if (!pet->overlay() || !pet->overlay()->bubble())
            return std::nullopt;
        return pet->overlay()->bubble()->label()->text();
    }
    // Looks at the stored preferences rather than the pet, and asks for this session's own end, so
    // a receipt for another session does not count.
    bool recorded() const
    {
        const auto prefs = stored();
        return prefs && prefs->focusReceipt && prefs->focusReceipt->lastEnd == session.end;
    }
};

// A paused phase carries no deadline. A running one ends 300 seconds after now.
FocusProgress progress(FocusStage stage, bool paused, Date now)
{
    FocusProgress p;
    p.stage = stage;
    if (!paused)
        p.deadline = now.adding(300);
    return p;
}

} // namespace

TEST(FocusBuddy, ASessionRunToItsEndIsCelebratedOnce)
{
    Buddy b;
    // The spies are attached before the session is handed over, so they see the change at its
    // start as well as the one at its end.
    QSignalSpy focusing(b.pet.get(), &DeskCompanion::focusingChanged);
    QSignalSpy ends(b.pet.get(), &DeskCompanion::focusEndChanged);
    b.pet->updateFocus(b.session);
    EXPECT_TRUE(b.pet->focusing());
    EXPECT_EQ(b.pet->focusEnd(), b.session.end);
    EXPECT_FALSE(b.pet->canSpeak());
    EXPECT_EQ(b.pet->status(), QStringLiteral("Focus buddy \u00B7 quiet time"));
    EXPECT_EQ(b.pet->overlay()->pose(), Pose::focus);
    // 1499 of the 1500 seconds: the last moment at which the pet must still be focusing and
    // silent.
    b.clock.advance(25 * 60 - 1);
    EXPECT_TRUE(b.pet->focusing());
    EXPECT_FALSE(b.said()) << "focus time stays quiet";

    b.clock.advance(1);
    EXPECT_FALSE(b.pet->focusing());
    EXPECT_FALSE(b.pet->focusEnd());
    EXPECT_TRUE(b.celebrating());
    EXPECT_EQ(b.said(), DeskCompanion::stretchPhrase);
    EXPECT_TRUE(b.recorded());
    // One signal when the session began and one when it ended. Each further report would raise the
    // count.
    EXPECT_EQ(focusing.count(), 2);
    EXPECT_EQ(ends.count(), 2);

    // The owner drops the session a moment later: no second celebration.
    b.clock.advance(2);
    // The celebration has ended by itself, so a second one would show in the checks that follow.
    EXPECT_FALSE(b.celebrating());
    b.pet->updateFocus(std::nullopt);
    EXPECT_FALSE(b.celebrating());
    // Nor after a restart, which reads the receipt.
    b.make();
    // The rebuilt pet is given the same session, now two seconds past its end, and then loses it.
    // Neither step may celebrate again.
    b.anchor();
    b.pet->updateFocus(b.session);
    b.pet->updateFocus(std::nullopt);
    EXPECT_FALSE(b.celebrating());
}

TEST(FocusBuddy, OnlyACompletedSessionOfAFreeFocusingPetIsCelebrated)
{
    struct Case {
        const char* name;
        // Runs before the pet hears of the session, so the setting is already in place when
        // focusing would begin.
        std::function<void(Buddy&)> before;
        std::function<void(Buddy&)> end;
        bool focusesDuring;
        bool celebrates;
        // Kept apart from celebrates because with bubbles off the pet celebrates without words.
        bool phrase;
        // A session that reaches its end is recorded even when the pet shows nothing. Only
        // stopping early leaves no receipt.
        bool recorded;
    };
    // A hair past the end: the manual clock's wall date, summed from many small steps, may land a
    // rounding short of it, and the focus clock then waits that moment more.
    const auto runToEnd = [](Buddy& b) { b.clock.advance(25 * 60 + 0.001); };
    // The sleeping case lasts 35 minutes against a session of 25, so the end is noticed 600
    // seconds late. That is beyond the 120 seconds PetFocusReceipt accepts, hence a receipt but no
    // celebration.
    const Case cases[] = {
        {"run to its end", [](Buddy&) {}, runToEnd, true, true, true, true},
        {"slept ten minutes past the end", [](Buddy&) {}, [](Buddy& b) { b.clock.suspend(35 * 60); }, true, false,
            false, true},
        {"stopped early", [](Buddy&) {},
            [](Buddy& b) {
                b.clock.advance(10 * 60);
                b.pet->updateFocus(std::nullopt);
                EXPECT_FALSE(b.pet->focusing()) << "focus-buddy mode ends at once";
                // Goes on to minute 30, past the planned end at 25, to show that no celebration is
                // left waiting for the dropped session.
                b.clock.advance(20 * 60);
            },
            true, false, false, false},
        {"focus buddy off", [](Buddy& b) { b.pet->setFocusBuddy(false); }, runToEnd, false, false, false, true},
        {"bubbles off", [](Buddy& b) { b.pet->setBubbles(false); }, runToEnd, true, true, false, true},
        {"napping", [](Buddy& b) { b.pet->setNapping(true); }, runToEnd, true, false, false, true},
        {"screens asleep", [](Buddy& b) { b.pet->notice(DeskCompanion::Notice::screensDidSleep); }, runToEnd, true,
            false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh pet for each case, so no setting or receipt carries over from the one before.
        Buddy b;
        c.before(b);
        b.pet->updateFocus(b.session);
        EXPECT_EQ(b.pet->focusing(), c.focusesDuring);
        c.end(b);
        EXPECT_EQ(b.celebrating(), c.celebrates);
        EXPECT_EQ(b.said() == DeskCompanion::stretchPhrase, c.phrase);
        EXPECT_EQ(b.recorded(), c.recorded);
        EXPECT_FALSE(b.pet->focusing());
    }
}

TEST(FocusBuddy, ASessionEndingBeforeItStartsIsNeverKeptCompany)
{
    Buddy b;
    const FocusSession reversed{b.clock.now().adding(600), b.clock.now().adding(300), std::nullopt, std::nullopt};
    b.pet->updateFocus(reversed);
    EXPECT_FALSE(b.pet->focusing());
    // Passes both the end at 300 and the start at 600, so neither date may set anything off.
    b.clock.advance(700);
    EXPECT_FALSE(b.celebrating());
    EXPECT_FALSE(b.stored() && b.stored()->focusReceipt);
}

TEST(FocusBuddy, TheCyclesPauseAndRestRead)
{
    Buddy b;
    const Date now = b.clock.now();
    // Only the phase is reported in this test, never a session. A paused focus round is enough for
    // focusing, but there is no end to show.
    b.pet->updateFocusPhase(progress(FocusStage::focus, true, now));
    EXPECT_TRUE(b.pet->focusing()) << "paused in a focus round";
    EXPECT_FALSE(b.pet->focusEnd()) << "no session to end";
    EXPECT_EQ(b.pet->status(), QStringLiteral("Focus buddy \u00B7 paused with you"));

    b.pet->updateFocusPhase(progress(FocusStage::rest, false, now));
    EXPECT_FALSE(b.pet->focusing());
    EXPECT_TRUE(b.pet->canSpeak()) << "a break may talk and eat";
    EXPECT_EQ(b.pet->status(), QStringLiteral("Focus buddy \u00B7 stretch break"));
    // The rest phase is still in force, so this shows that napping takes precedence in the status
    // line.
    b.pet->setNapping(true);
    EXPECT_EQ(b.pet->status(), QStringLiteral("Napping"));
    b.pet->setNapping(false);
    // With the focus buddy off the rest phase no longer shapes the status, though it was not
    // withdrawn.
    b.pet->setFocusBuddy(false);
    EXPECT_EQ(b.pet->status(), QStringLiteral("Walking along the panel"));

    // A running focus round without a session is no focus-buddy mode.
    b.pet->setFocusBuddy(true);
    b.pet->updateFocusPhase(progress(FocusStage::focus, false, now));
    EXPECT_FALSE(b.pet->focusing());
}

TEST(FocusBuddy, PreviewingTheCelebrationTellsWhyItCannot)
{
    Buddy b;
    b.pet->updateFocus(b.session);
    b.pet->previewCelebration();
    EXPECT_EQ(b.pet->message(), DeskCompanion::focusingHint);
    EXPECT_FALSE(b.celebrating());

    b.pet->updateFocus(std::nullopt);
    b.pet->previewCelebration();
    // The successful preview also clears the hint left by the refused one.
    EXPECT_EQ(b.pet->message(), std::nullopt);
    EXPECT_TRUE(b.celebrating());
    EXPECT_FALSE(b.stored() && b.stored()->focusReceipt) << "the preview records nothing";

    b.pet->setEnabled(false);
    b.pet->previewCelebration();
    EXPECT_EQ(b.pet->message(), DeskCompanion::hiddenHint);
    b.pet->setEnabled(true);
    // The pet is enabled again first, so napping alone accounts for the hint this time.
    b.pet->setNapping(true);
    b.pet->previewCelebration();
    EXPECT_EQ(b.pet->message(), DeskCompanion::hiddenHint);
}
