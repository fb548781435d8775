/*
 * Drives the desk pet's controller through its public calls and checks three things: the status
 * text, the overlay, and what reaches the stored record. Each test starts from a fresh Pet; stored
 * JSON is put in place before make(), because the controller reads it when it is built, and
 * anchor() then supplies the screen and finish. The userEdited and changed signals are counted to
 * tell a user's edit from a mere refresh. Time moves only when a test advances the manual clock.
 */
#include "app/desktop-music/PlayerFootprint.h"
#include "tests/pet/CompanionFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

using test::helper;
using test::key;
using test::Pet;

TEST(DeskCompanion, FirstLaunchWritesNothing)
{
    Pet p;
    p.make();
    // This spy starts after make(), so it covers only the anchoring. The contains() check at the
    // end also covers the construction.
    QSignalSpy writes(p.defaults.get(), &platform::defaults::Defaults::changed);
    p.anchor();
    EXPECT_EQ(p.pet->status(), QStringLiteral("Off"));
    EXPECT_FALSE(p.pet->enabled());
    EXPECT_EQ(p.pet->skin(), CompanionSkin::pip);
    EXPECT_EQ(p.pet->size(), CompanionSize::medium);
    EXPECT_EQ(p.pet->pace(), CompanionPace::stroll);
    EXPECT_TRUE(p.pet->bubblesEnabled());
    EXPECT_EQ(p.pet->selected(), CompanionDestination::dock());
    EXPECT_EQ(p.pet->displayName(), QStringLiteral("Pip"));
    EXPECT_FALSE(p.pet->overlay());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(p.defaults->contains(key));
}

TEST(DeskCompanion, SwitchedOnWalksAlongThePanel)
{
    Pet p;
    p.make();
    p.anchor();
    QSignalSpy edits(p.pet.get(), &DeskCompanion::userEdited);
    // One call has to do all of this: store the record, report one edit, ask for playback once and
    // put up the overlay.
    p.pet->setEnabled(true);
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(p.playbackRefreshes, 1);
    ASSERT_TRUE(p.pet->overlay());
    EXPECT_EQ(p.pet->status(), QStringLiteral("Walking along the panel"));
    EXPECT_TRUE(p.stored()->enabled);
    // The pet's feet reach a point onto the panel: its centre line 17 points above the visible edge.
    const Rect pet = p.pet->overlay()->petRect();
    // The sum comes to 97, so the picture's lower edge is at 79, one point below the visible edge
    // at 80.
    EXPECT_NEAR(pet.minY() + 18, 80 + 17, 1e-9);
    // Automatic span 80 × 1.65 over 1472 points of room, centred.
    EXPECT_NEAR(p.pet->dockSpan(), 80 * 1.65 / 1472, 1e-9);
    EXPECT_NEAR(p.pet->overlay()->routeFrame().midX(), 756, 2);
}

TEST(DeskCompanion, BadStoredRecordsFallBack)
{
    Pet p;
    // An unknown skin makes the whole record unreadable, so its valid "enabled":true is dropped
    // too.
    p.keep(R"({"enabled":true,"skin":"tiger"})");
    p.defaults->setData(key + "-words", QByteArray(R"({"last":2})"));
    p.make();
    EXPECT_FALSE(p.pet->enabled());
    EXPECT_EQ(p.pet->words(), PetMessages());
    // The two records are treated differently: bad words are copied aside as soon as they are
    // read, bad preferences only when something is about to overwrite them.
    EXPECT_EQ(p.defaults->data(key + "-words-unreadable"), QByteArray(R"({"last":2})"));
    EXPECT_FALSE(p.defaults->contains(key + "-unreadable"));
    p.pet->setPace(CompanionPace::brisk);
    // The bad record is kept aside once before the first store replaces it.
    EXPECT_EQ(p.defaults->data(key + "-unreadable"), QByteArray(R"({"enabled":true,"skin":"tiger"})"));
    EXPECT_EQ(p.stored()->pace, CompanionPace::brisk);
}

TEST(DeskCompanion, CustomWithoutArtworkShowsPip)
{
    Pet p;
    p.keep(R"({"enabled":true,"skin":"custom"})");
    p.make();
    p.anchor();
    EXPECT_EQ(p.pet->skin(), CompanionSkin::pip);
    ASSERT_TRUE(p.pet->overlay());
    // The fallback to Pip is held in memory only. Changing the size writes the full record, and
    // with it the skin that is really shown.
    EXPECT_EQ(p.stored()->skin, CompanionSkin::custom); // until the next store
    p.pet->setSize(CompanionSize::large);
    EXPECT_EQ(p.stored()->skin, CompanionSkin::pip);
}

TEST(DeskCompanion, DockSpanIsClampedAndIgnoresNonFinite)
{
    Pet p;
    p.make();
    QSignalSpy edits(p.pet.get(), &DeskCompanion::userEdited);
    // The order matters, as each case builds on the last. 5 is cut to 1.0 and 0 is raised to 0.04;
    // infinity and NaN then leave that 0.04 in place and report no edit; 0.5 is stored as it is.
    const std::pair<double, std::optional<double>> cases[] = {{5, 1.0}, {0, 0.04},
        {std::numeric_limits<double>::infinity(), 0.04}, {std::numeric_limits<double>::quiet_NaN(), 0.04}, {0.5, 0.5}};
    int expectedEdits = 0;
    for (const auto& [share, stored] : cases) {
        p.pet->setDockSpan(share);
        if (std::isfinite(share))
            ++expectedEdits;
        EXPECT_EQ(p.stored()->dockSpan, stored) << share;
        EXPECT_EQ(edits.count(), expectedEdits) << share;
    }
}

TEST(DeskCompanion, UnchangedIdentityStoresNothing)
{
    Pet p;
    p.make();
    p.pet->setName(QStringLiteral("  Bo "));
    EXPECT_EQ(p.pet->displayName(), QStringLiteral("Bo"));
    QSignalSpy writes(p.defaults.get(), &platform::defaults::Defaults::changed);
    QSignalSpy edits(p.pet.get(), &DeskCompanion::userEdited);
    // Names are compared after trimming, so "Bo\n" equals the stored "Bo" and neither call writes
    // or reports anything. The spies start after the first setName, whose write is expected.
    p.pet->restoreIdentity(PetIdentity{QStringLiteral("Bo\n")});
    p.pet->setName(QStringLiteral("Bo"));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_EQ(edits.count(), 0);
    p.pet->setPersonality(PetPersonality::shy);
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(p.stored()->identity, (PetIdentity{QStringLiteral("Bo"), PetPersonality::shy}));
}

TEST(DeskCompanion, RestsWhileTheScreensSleep)
{
    Pet p;
    p.keep(R"({"enabled":true})");
    p.make();
    p.anchor();
    ASSERT_TRUE(p.pet->overlay());
    p.pet->notice(DeskCompanion::Notice::screensDidSleep);
    EXPECT_EQ(p.pet->status(), QStringLiteral("Resting"));
    EXPECT_FALSE(p.pet->overlay());
    // Sleeping screens and an inactive session are remembered separately, and the pet returns only
    // when both have ended. Waking the screens alone is not enough, and playback is asked for
    // again on the return.
    p.pet->notice(DeskCompanion::Notice::sessionDidResignActive);
    p.pet->notice(DeskCompanion::Notice::screensDidWake);
    EXPECT_EQ(p.pet->status(), QStringLiteral("Resting")); // the session is still away
    const int before = p.playbackRefreshes;
    p.pet->notice(DeskCompanion::Notice::sessionDidBecomeActive);
    EXPECT_EQ(p.playbackRefreshes, before + 1);
    EXPECT_TRUE(p.pet->overlay());
    EXPECT_EQ(p.pet->status(), QStringLiteral("Walking along the panel"));
}

TEST(DeskCompanion, WalksAroundLiveMusicOnlyWhileOurHelperShowsIt)
{
    Pet p;
    p.keep(R"({"enabled":true,"selected":{"liveMusic":{}}})");
    p.make();
    p.anchor();
    EXPECT_EQ(p.pet->status(), QStringLiteral("Waiting for Live Music"));
    const auto pid = p.runHelper();
    // Three things must hold together: Live Music is enabled in the store, a footprint is written,
    // and the footprint's pid belongs to a running helper. The test calls refresh() after writing
    // so that the controller looks at them again.
    ASSERT_TRUE(p.store.write(true, DesktopMusicStore::Key::enabled));
    ASSERT_TRUE(p.store.write(
        PlayerFootprint{Rect::make(500, 400, 300, 200), std::int32_t(pid)}, DesktopMusicStore::Key::footprint));
    p.pet->refresh();
    EXPECT_EQ(p.pet->status(), QStringLiteral("Walking around Live Music"));
    ASSERT_TRUE(p.pet->overlay());
    EXPECT_EQ(p.windows.traits(p.pet->overlay()->surface()).level, platform::windows::Level::below);

    // No refresh() follows here: the controller has to notice the end of the process by itself.
    p.workspace.endProcess(pid);
    EXPECT_EQ(p.pet->status(), QStringLiteral("Waiting for Live Music"));
    EXPECT_FALSE(p.pet->overlay());

    // A footprint whose pid is another program's now.
    const auto other = p.runHelper(QStringLiteral("/usr/bin/firefox-esr"));
    // Process ids can be reused, so a live pid is not proof enough; the program behind it has to
    // be the helper.
    ASSERT_TRUE(p.store.write(
        PlayerFootprint{Rect::make(500, 400, 300, 200), std::int32_t(other)}, DesktopMusicStore::Key::footprint));
    p.pet->refresh();
    EXPECT_EQ(p.pet->status(), QStringLiteral("Waiting for Live Music"));
}

TEST(DeskCompanion, WaitsForAVisiblePanelOrPausesInFullScreen)
{
    Pet p;
    p.keep(R"({"enabled":true})");
    // With the visible area equal to the full frame, the panel takes up no room and there is no
    // edge to walk on.
    p.screens.changeDisplay(test::panelScreen().id, [](platform::screens::Screen& s) { s.visibleFrame = s.frame; });
    p.make();
    p.anchor();
    EXPECT_EQ(p.pet->status(), QStringLiteral("Waiting for a visible panel"));
    // With no panel edge to measure, the span is this fixed share instead of the automatic one.
    EXPECT_EQ(p.pet->dockSpan(), 0.12);
    p.fullScreen = {7};
    // The set is only read through a callback, so the controller has to be told to look again.
    p.pet->presentationChanged();
    EXPECT_EQ(p.pet->status(), QStringLiteral("Paused in full screen"));

    // The panel's own screen in full screen keeps its role and pauses the pet.
    p.screens.changeDisplay(test::panelScreen().id, [](platform::screens::Screen& s) { s = test::panelScreen(); });
    EXPECT_EQ(p.pet->status(), QStringLiteral("Paused in full screen"));
    EXPECT_TRUE(p.pet->dockScreen());
    p.fullScreen.clear();
    p.pet->presentationChanged();
    EXPECT_EQ(p.pet->status(), QStringLiteral("Walking along the panel"));
    // A window that leaves full screen late is caught by the second look.
    p.fullScreen = {7};
    // Nothing announces this change. The second look left over from the last presentationChanged()
    // has to find it within 0.8 seconds.
    p.clock.advance(0.8);
    EXPECT_EQ(p.pet->status(), QStringLiteral("Paused in full screen"));
}

TEST(DeskCompanion, FitFromAnAbsentDisplayUsesTheMiddleAndTheAutomaticSpan)
{
    Pet p;
    p.keep(R"({"enabled":true,"dockSpan":0.5,
        "dockFit":{"display":"gone","vertical":false,"center":0.2,"span":0.5}})");
    p.make();
    p.anchor();
    // Neither stored 0.5 is used. The span is the automatic 132 / 1472, and the centre is the
    // middle at 756, not the fit's 0.2.
    EXPECT_NEAR(p.pet->dockSpan(), 80 * 1.65 / 1472, 1e-9);
    ASSERT_TRUE(p.pet->overlay());
    EXPECT_NEAR(p.pet->overlay()->routeFrame().midX(), 756, 2);
    EXPECT_TRUE(p.stored()->dockFit); // the fit stays stored
}

TEST(DeskCompanion, PresentsOnlyWhatChanged)
{
    Pet p;
    p.keep(R"({"enabled":true})");
    p.make();
    p.anchor();
    const double start = p.petX();
    p.clock.advance(2);
    p.anchor();
    p.pet->refresh();
    // Walking covers 23 points a second, so two seconds make 46. Had the repeated anchor or the
    // refresh presented the pet again, it would be back at its start.
    EXPECT_NEAR(p.petX(), start + 2 * 23, 1e-6); // the walk went on
    p.anchor(VeskFinish::monochrome);
    EXPECT_NEAR(p.petX(), start, 1e-9); // presented afresh, with near-white frames
    const QImage* picture = p.pet->overlay()->surface().look().picture;
    ASSERT_TRUE(picture);
    for (int y = 0; y < 28; ++y)
        for (int x = 0; x < 28; ++x)
            EXPECT_NE(picture->pixel(x, y), qRgba(255, 201, 60, 255));
}

TEST(DeskCompanion, StatusTexts)
{
    struct Case {
        const char* json;
        bool notchOn;
        bool reduceMotion;
        const char* status;
    };
    const Case cases[] = {
        {R"({"enabled":true,"napping":true})", true, true, "Napping"},
        {R"({"enabled":true})", true, true, "Resting \u00B7 reduced motion"},
        {R"({"enabled":true,"selected":{"notch":{}}})", true, false, "Walking under the notch"},
        {R"({"enabled":true,"selected":{"notch":{}}})", false, false, "Waiting for the notch"},
        {R"({"enabled":true,"selected":{"widget":{"_0":"6F9619FF-8B86-D011-B42D-00C04FC964FF"}}})", true, false,
            "Waiting for widget display"},
        {R"({"enabled":true,"selected":{"widget":{"_0":"6F9619FF-8B86-D011-B42D-00C04FC964FF"}},
            "zones":[{"id":"6F9619FF-8B86-D011-B42D-00C04FC964FF","display":"6C1B0C0E-0000-4000-8000-00000000D15A",
            "rect":[[0.2,0.2],[0.3,0.3]]}]})",
            true, false, "Walking around widget area"},
    };
    // Each case gets its own controller. Reduced motion is set before make(), so it is already in
    // force at the start.
    for (const auto& c : cases) {
        Pet p;
        p.keep(c.json);
        p.appearance.setReduceMotion(c.reduceMotion);
        p.make();
        p.pet->updateAnchor(p.screens.screens()[0], std::nullopt, c.notchOn, VeskFinish::graphite);
        // The first case has both napping and reduced motion, and napping wins. The last two
        // select the same widget id, and only the one with a stored zone under that id has
        // somewhere to walk.
        EXPECT_EQ(p.pet->status(), QString::fromUtf8(c.status)) << c.json;
    }
}

TEST(DeskCompanion, ReduceMotionSwitchedOnRepresents)
{
    Pet p;
    p.keep(R"({"enabled":true})");
    p.make();
    p.anchor();
    const double start = p.petX();
    p.clock.advance(2);
    // The controller reacts to the setting itself, with no refresh. The pet gives up the distance
    // it has walked, goes back to its starting point, and stays there while the clock runs on.
    p.appearance.setReduceMotion(true);
    EXPECT_EQ(p.pet->status(), QStringLiteral("Resting \u00B7 reduced motion"));
    EXPECT_NEAR(p.petX(), start, 1e-9);
    p.clock.advance(2);
    EXPECT_NEAR(p.petX(), start, 1e-9);
}

TEST(DeskCompanion, ImportsArtworkOrSaysWhy)
{
    Pet p;
    p.keep(R"({"enabled":true})");
    p.make();
    p.anchor();
    const QString home = test::TestEnvironment::current().home();
    QImage clear(20, 20, QImage::Format_RGBA8888);
    clear.fill(Qt::transparent);
    ASSERT_TRUE(clear.save(home + "/clear.png"));
    QSignalSpy edits(p.pet.get(), &DeskCompanion::userEdited);
    // The file is a valid PNG with nothing visible in it. A refused import sets the message but
    // leaves the skin, the stored artwork and the edit count as they were.
    EXPECT_FALSE(p.pet->importArtwork(home + "/clear.png"));
    EXPECT_EQ(p.pet->message(), QStringLiteral("Choose a PNG with a visible character."));
    EXPECT_EQ(p.pet->skin(), CompanionSkin::pip);
    EXPECT_FALSE(p.defaults->contains(key + "-art"));
    EXPECT_EQ(edits.count(), 0);

    QImage art(200, 100, QImage::Format_RGBA8888);
    art.fill(QColor(20, 120, 220));
    ASSERT_TRUE(art.save(home + "/art.png"));
    // A successful import clears the old message, switches the skin and counts as one edit. The
    // 200 by 100 picture shrinks to 128 by 64 and is then set on a 128 by 128 square.
    EXPECT_TRUE(p.pet->importArtwork(home + "/art.png"));
    EXPECT_FALSE(p.pet->message());
    EXPECT_EQ(p.pet->skin(), CompanionSkin::custom);
    EXPECT_EQ(p.pet->displayName(), QStringLiteral("My artwork"));
    EXPECT_EQ(edits.count(), 1);
    ASSERT_TRUE(p.pet->customImage());
    EXPECT_EQ(p.pet->customImage()->size(), QSize(128, 128));
    // A new controller reads the stored picture back.
    p.make();
    EXPECT_EQ(p.pet->skin(), CompanionSkin::custom);
    EXPECT_TRUE(p.pet->customImage());
}
