// The media-key controls on simulated keys, a simulated backlight and the manual clock, over the
// central model and the notch panel as the start-up installs them.
#include "app/tools/notices/NotchControls.h"
#include "platform/keys/SimulatedKeyGrabs.h"
#include "platform/power/Backlight.h"

#include "tests/notch/PanelFixture.h"

#include <QSignalSpy>

namespace vesk::test {
namespace {

using platform::keys::Chord;
using platform::keys::SystemDefinedEvent;
namespace keysym = platform::keys::keysym;
using namespace platform::keys; // modifier names
using Glance = QuickPanelController::Glance;

constexpr Modifiers none = 0;

// Keys take two ways in. tap() goes through the simulated grabs, as on X11, and event() builds a
// system event for filter(). Both end in the same controls, which act on the model's output and
// the backlight and show a glance on the panel.
class Controls : public PanelFixture {
protected:
    // The output and the backlight reading are in place before the controls are switched on, so
    // the first round of grabs covers all five keys. Stepping starts from a volume of 0.5 and a
    // brightness of 0.3.
    void SetUp() override
    {
        // One test runs SetUp repeatedly on the same settings, so a stored glance switch is
        // cleared to keep a case from affecting the next.
        defaults->remove(NotchGlances::glancesKey);
        installPanel();
        speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
        model->startObservingAudioOutput();
        settle();
        backlight.setReading(0.3);
        controls = std::make_unique<NotchControls>(*defaults, clock, keys, backlight);
        controls->install(*model, *panel);
        controls->setWanted(true);
    }
    // The controls work on the model and the panel, so they are dropped while both still exist.
    void TearDown() override { controls.reset(); }

    // A press and its release, as the keyboard sends them; gives whether a grab took the press.
    bool tap(quint32 key, Modifiers modifiers = none)
    {
        const bool taken = keys.press(key, modifiers);
        // The release is sent even when the press was not taken, so no key stays down for the next
        // tap.
        keys.release(key, modifiers);
        return taken;
    }

    // A missing volume becomes -1, which no expected level equals.
    double volume() const { return model->audio().volume.value_or(-1); }
    void setHardwareVolume(float level)
    {
        // This reports a level from the hardware side, as when another program changes it, without
        // going through the controls.
        audio.report(speakers, platform::audio::address::virtualMainVolume, level);
        settle();
    }
    void setHardwareMute(bool muted)
    {
        audio.report(speakers, platform::audio::address::mute, quint32(muted ? 1 : 0));
        settle();
    }
    std::optional<Glance> glance() const { return panel->glances().glance(); }

    static std::set<Chord> chords(std::initializer_list<quint32> keysyms)
    {
        // Each key is held in three forms: alone, with Shift, and with Shift and Alt. Five keys
        // make 15 chords.
        std::set<Chord> out;
        for (const auto key : keysyms)
            for (const Modifiers mask : {none, Modifiers(shift), Modifiers(shift | alt)})
                out.insert(Chord{key, mask});
        return out;
    }
    static SystemDefinedEvent event(int code, bool down, Modifiers modifiers = none)
    {
        // The code goes to bit 16 and the state to bit 8, so mute, code 7, gives 0x070A00 when
        // pressed and 0x070B00 when released.
        return SystemDefinedEvent{qint64(code) << 16 | qint64(down ? 0x0A : 0x0B) << 8, modifiers};
    }

    platform::audio::ObjectID speakers = 0;
    platform::keys::SimulatedKeyGrabs keys;
    platform::power::SimulatedBacklight backlight;
    std::unique_ptr<NotchControls> controls;
};

// Each case takes away one condition and expects just the keys that depend on it to be let go, so
// the desktop gets them back.
TEST_F(Controls, KeysAreGrabbedOnlyWhileTheyWouldApply)
{
    const auto all = chords({keysym::audioRaiseVolume, keysym::audioLowerVolume, keysym::audioMute,
        keysym::monBrightnessUp, keysym::monBrightnessDown});
    const auto sound = chords({keysym::audioRaiseVolume, keysym::audioLowerVolume, keysym::audioMute});
    const struct Case {
        const char* name;
        std::function<void()> change;
        std::set<Chord> grabbed;
    } cases[] = {
        {"everything in place", [] {}, all},
        {"no backlight",
            [&] {
                backlight.setReading(std::nullopt);
                // The switch is already on. Setting it again has the grabs worked out with the
                // backlight gone.
                controls->setWanted(true);
            },
            sound},
        {"volume not settable",
            [&] {
                // Mute stays grabbed, since it does not need a volume that can be set.
                audio.setSettable(speakers, platform::audio::address::virtualMainVolume, false);
                model->refresh();
                settle();
            },
            chords({keysym::audioMute, keysym::monBrightnessUp, keysym::monBrightnessDown})},
        {"no output",
            [&] {
                // Without a default output neither volume nor mute has a target, but brightness
                // does not depend on sound.
                switchDefault(platform::audio::unknownObject);
                model->refresh();
                settle();
            },
            chords({keysym::monBrightnessUp, keysym::monBrightnessDown})},
        {"panel open",
            [&] {
                panel->commands().toggleFromNotch();
                settle();
            },
            {}},
        {"glances off", [&] { panel->glances().setShowsGlances(false); }, {}},
        {"switched off", [&] { controls->setWanted(false); }, {}},
        {"panel gone",
            [&] {
                // The controls outlive the panel here. They must notice that it is gone and
                // release everything, as there is nowhere left to show a level.
                panel.reset();
                settle();
            },
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs these once for the whole test, so they are called by hand to give
        // each case a fresh start. The check for all grabs below confirms it.
        TearDown();
        SetUp();
        ASSERT_EQ(controls->grabs(), all);
        c.change();
        EXPECT_EQ(controls->grabs(), c.grabbed);
        // These modifiers are left out of the chords in every case, so the presses must pass even
        // when all keys are grabbed.
        for (const quint32 key : {keysym::audioRaiseVolume, keysym::audioMute, keysym::monBrightnessUp})
            for (const Modifiers alone :
                {Modifiers(control), Modifiers(super), Modifiers(alt), Modifiers(control | shift)})
                EXPECT_FALSE(tap(key, alone)) << "Control, Super and Alt alone stay with the desktop";
    }

    // Grabs follow back: the panel closes again.
    TearDown();
    SetUp();
    // Opening and closing use the same command, so the second call brings the grabs back without
    // touching the switch.
    panel->commands().toggleFromNotch();
    settle();
    EXPECT_TRUE(controls->grabs().empty());
    panel->commands().toggleFromNotch();
    settle();
    EXPECT_EQ(controls->grabs(), all);
    EXPECT_FALSE(controls->needsAccess());
}

TEST_F(Controls, VolumeKeysStepOnTheGridAndShowTheLevel)
{
    EXPECT_TRUE(tap(keysym::audioRaiseVolume));
    settle();
    EXPECT_DOUBLE_EQ(volume(), 0.5625);
    // The glance rounds to whole percent: 0.5625 is 56.25, shown as 56.
    EXPECT_EQ(glance(), Glance::sound(56, false));

    advance(1);
    EXPECT_TRUE(tap(keysym::audioLowerVolume, shift)); // Shift alone: an ordinary step
    settle();
    EXPECT_DOUBLE_EQ(volume(), 0.5);

    advance(1);
    // Shift and Alt together make a fine step of 1/64, so 0.5 becomes 0.515625.
    EXPECT_TRUE(tap(keysym::audioRaiseVolume, shift | alt));
    settle();
    EXPECT_DOUBLE_EQ(volume(), 0.515625);
    // None of the three presses reached the desktop as well, which would have changed the level
    // twice.
    EXPECT_TRUE(keys.passed().empty());
}

TEST_F(Controls, APressWithinTheChainWindowStepsFromTheLastTarget)
{
    const struct {
        double gap;
        double expected;
    } cases[] = {{0.3, 0.625}, {0.7, 0.3125}};
    // Both gaps run on one set of controls, so each round sets the level anew.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gap);
        setHardwareVolume(0.5f);
        // Long enough to end a chain left from the round before, so the first press starts from
        // 0.5.
        advance(5);
        tap(keysym::audioRaiseVolume);
        settle();
        ASSERT_DOUBLE_EQ(volume(), 0.5625);
        // Another program moves the level before the second press.
        setHardwareVolume(0.3f);
        advance(c.gap);
        tap(keysym::audioRaiseVolume);
        settle();
        EXPECT_DOUBLE_EQ(volume(), c.expected);
    }
}

TEST_F(Controls, MuteAndVolumeUpWhileMutedShowTheStateTheModelReads)
{
    setHardwareMute(true);
    tap(keysym::audioLowerVolume);
    settle();
    EXPECT_EQ(model->audio().muted, true) << "volume down leaves the output muted";
    // The step down to 7/16 still happens while muted: 43.75 percent, shown as 44.
    EXPECT_EQ(glance(), Glance::sound(44, true));

    advance(5);
    tap(keysym::audioRaiseVolume);
    settle();
    EXPECT_EQ(model->audio().muted, false) << "volume up unmutes first";
    EXPECT_EQ(glance(), Glance::sound(50, false));

    advance(5);
    tap(keysym::audioMute);
    settle();
    EXPECT_EQ(model->audio().muted, true);
    EXPECT_EQ(glance(), Glance::sound(50, true));

    // A toggle that fails shows the output still muted rather than claiming it changed.
    advance(5);
    // From here on setting the mute state fails, for the volume key's unmuting below as well as
    // for the toggle.
    audio.fail(platform::audio::SimulatedAudio::Call::set, speakers, platform::audio::address::mute, -1);
    // The press is still taken, since the key was grabbed whatever comes of it.
    EXPECT_TRUE(tap(keysym::audioMute));
    settle();
    EXPECT_EQ(glance(), Glance::sound(50, true));
    advance(5);
    tap(keysym::audioRaiseVolume);
    settle();
    // The volume step succeeds, from 8/16 to 9/16, while the unmuting before it fails, so the
    // glance shows the new level and still says muted.
    EXPECT_EQ(glance(), Glance::sound(56, true));
}

// Whoever receives a key-down must also receive its key-up, or the desktop would see a key stuck
// down or a release without a press. True from filter() means swallowed.
TEST_F(Controls, AKeyUpGoesWhereItsKeyDownWent)
{
    const int up = 0;
    const int mute = 7;
    // Swallowed down, then the modifiers change: the key-up is still swallowed.
    EXPECT_TRUE(controls->filter(event(up, true)));
    // Control on a key-down would let it pass, but for a key-up only the fate of its key-down
    // counts.
    EXPECT_TRUE(controls->filter(event(up, false, control)));
    EXPECT_FALSE(controls->filter(event(up, false))) << "only once";

    const struct {
        const char* name;
        Modifiers modifiers;
    } passing[] = {{"Alt", alt}, {"Control", control}, {"Super", super}, {"Shift and Control", shift | control}};
    // The reverse case: the press passed because of its modifiers, so the release passes too,
    // though it arrives without any.
    for (const auto& c : passing) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(controls->filter(event(mute, true, c.modifiers)));
        EXPECT_FALSE(controls->filter(event(mute, false)));
    }
    EXPECT_FALSE(controls->filter(event(4, true))) << "play/pause passes";
    EXPECT_FALSE(controls->filter(event(4, false)));

    // Switching off while a key is held lets its key-up pass.
    EXPECT_TRUE(controls->filter(event(up, true)));
    // Switching off forgets the swallowed key-down, so its release is no longer held back.
    controls->setWanted(false);
    EXPECT_FALSE(controls->filter(event(up, false)));
}

TEST_F(Controls, AGrabAnotherProgramHoldsIsRetriedEveryTwoSeconds)
{
    controls->setWanted(false);
    // Just one of the chords is refused. The rest are still taken, so the other keys work while
    // this one is waited for.
    keys.setHeldElsewhere(Chord{keysym::audioRaiseVolume, none}, true);
    QSignalSpy access(controls.get(), &NotchControls::needsAccessChanged);
    controls->setWanted(true);
    EXPECT_TRUE(controls->needsAccess());
    EXPECT_FALSE(controls->grabs().contains(Chord{keysym::audioRaiseVolume, none}));
    EXPECT_TRUE(controls->grabs().contains(Chord{keysym::audioLowerVolume, none}));
    EXPECT_FALSE(tap(keysym::audioRaiseVolume)) << "the holder keeps the key";

    // Counting the attempts to take a chord shows both when a retry happens and how many chords it
    // covers.
    const int takes = keys.takes();
    advance(NotchControls::accessPoll - 0.1);
    EXPECT_EQ(keys.takes(), takes);
    advance(0.1);
    EXPECT_EQ(keys.takes(), takes + 1) << "only the refused chord is tried again";
    EXPECT_TRUE(controls->needsAccess());

    keys.setHeldElsewhere(Chord{keysym::audioRaiseVolume, none}, false);
    advance(NotchControls::accessPoll);
    EXPECT_FALSE(controls->needsAccess());
    EXPECT_TRUE(tap(keysym::audioRaiseVolume));
    // One change when the need arose and one when it ended; the failed retry in between signals
    // nothing.
    EXPECT_EQ(access.size(), 2);
    const int settled = keys.takes();
    advance(10);
    EXPECT_EQ(keys.takes(), settled) << "no poll once every grab holds";

    // Switching off ends the need and the poll.
    keys.setHeldElsewhere(Chord{keysym::audioMute, shift}, true);
    controls->setWanted(false);
    controls->setWanted(true);
    EXPECT_TRUE(controls->needsAccess());
    controls->setWanted(false);
    EXPECT_FALSE(controls->needsAccess());
    const int off = keys.takes();
    advance(10);
    // The chord is still held elsewhere, so a poll left running would have raised the count.
    EXPECT_EQ(keys.takes(), off);
}

TEST_F(Controls, BrightnessStepsTheBacklightAndShowsOnlyWhatWasSet)
{
    // The brightness uses the same sixteenths: 0.3 is 4.8 of them, so down lands on 4/16, or 25
    // percent.
    EXPECT_TRUE(tap(keysym::monBrightnessDown));
    EXPECT_DOUBLE_EQ(backlight.level().value_or(-1), 0.25);
    EXPECT_EQ(glance(), Glance::brightness(25));

    advance(5);
    // The first glance has to be gone by now, or the check after the failed step could not tell an
    // old glance from a new one.
    EXPECT_FALSE(glance());
    backlight.setWritable(false);
    EXPECT_TRUE(tap(keysym::monBrightnessUp)) << "a grabbed key is consumed even when setting fails";
    EXPECT_DOUBLE_EQ(backlight.level().value_or(-1), 0.25);
    // No glance appears when the write fails, so the user is not shown a level that was never set.
    EXPECT_FALSE(glance());
}

TEST_F(Controls, TheSwitchIsStoredAndReadBack)
{
    EXPECT_EQ(defaults->boolean(NotchControls::wantedKey), true);
    controls->setWanted(false);
    // The stored switch is read when the controls are built, so a new object is needed to see each
    // value.
    NotchControls fresh(*defaults, clock, keys, backlight);
    EXPECT_FALSE(fresh.wanted());
    defaults->setBoolean(NotchControls::wantedKey, true);
    NotchControls on(*defaults, clock, keys, backlight);
    EXPECT_TRUE(on.wanted());
    // The fixture's controls are off and have let their grabs go, and the new ones are wanted but
    // not installed, so the press finds no grab.
    EXPECT_TRUE(keys.press(keysym::audioMute) == false) << "nothing is grabbed before install";
}

} // namespace
} // namespace vesk::test
