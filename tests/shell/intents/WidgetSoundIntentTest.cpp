// The sound intent on simulated audio: each action's change, its refusals and its reloads.
#include "tests/shell/intents/IntentFixture.h"

#include "app/intents/WidgetSoundIntent.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform::audio;
using vesk::WidgetSoundAction;
using vesk::WidgetSoundIntent;
using vesk::test::IntentBench;
using vesk::test::Outcome;

namespace {

// Compared as a list, so a successful action must request exactly these four, once each and in
// this order.
const QStringList soundKinds{QStringLiteral("vesk.audio"), QStringLiteral("vesk.overview"),
    QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")};
const QStringList hooksAround{QStringLiteral("begin"), QStringLiteral("end"), QStringLiteral("done")};

// The defaults describe an unmuted device at half volume with both controls settable, so a case
// names only what differs.
struct Output {
    float volume = 0.5f;
    bool volumeSettable = true;
    std::optional<bool> muted = false; // absent: the device has no mute
    bool muteSettable = true;
};

// Without a mute value the property is never set, so the intent meets a device lacking the
// control, not one that is unmuted.
ObjectID addOutput(SimulatedAudio& audio, const Output& output)
{
    const ObjectID device = audio.addDevice(QStringLiteral("speakers"), QStringLiteral("Speakers"));
    audio.setProperty(device, address::virtualMainVolume, output.volume, output.volumeSettable);
    if (output.muted)
        audio.setProperty(device, address::mute, quint32(*output.muted), output.muteSettable);
    audio.setDefaultOutput(device);
    return device;
}

// The device must have a volume property holding a float, as the value is read without a check.
float volumeOf(const SimulatedAudio& audio, ObjectID device)
{
    return std::get<float>(*audio.property(device, address::virtualMainVolume));
}

// Keeps a missing mute apart from an unmuted device: no property gives an absent value, a stored 0
// gives false and any other number true.
std::optional<bool> muteOf(const SimulatedAudio& audio, ObjectID device)
{
    const auto value = audio.property(device, address::mute);
    return value ? std::optional<bool>(std::get<quint32>(*value) != 0) : std::nullopt;
}

} // namespace

// The name becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores. The last two fields are the state expected on the device afterwards, including
// whichever control the action should leave alone.
struct SoundCase {
    const char* name;
    Output output;
    WidgetSoundAction action;
    float volumeAfter;
    std::optional<bool> mutedAfter;
};

class SoundChange : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SoundChange, ChangesTheDefaultOutputAndReloadsTheSoundWidgets)
{
    const SoundCase& c = GetParam();
    IntentBench bench;
    const ObjectID device = addOutput(bench.audio, c.output);

    EXPECT_EQ(bench.perform(WidgetSoundIntent::name, WidgetSoundIntent(c.action).args()), Outcome::success());
    // Allows for float rounding in the added or subtracted step.
    EXPECT_FLOAT_EQ(volumeOf(bench.audio, device), c.volumeAfter);
    EXPECT_EQ(muteOf(bench.audio, device), c.mutedAfter);
    EXPECT_EQ(bench.widgets.requests(), soundKinds);
    EXPECT_EQ(bench.events, hooksAround);
}

// Steps are 0.0625: 0.5 rises to 0.5625 and falls to 0.4375, and 0.25 rises to 0.3125. At 1.0 and
// 0.0 the result is held at the limit, yet the action still succeeds and reloads the widgets.
// Lowering a muted device keeps it muted, and each action needs only its own control: mute works
// where the volume cannot be set.
INSTANTIATE_TEST_SUITE_P(Actions, SoundChange,
    ::testing::Values(SoundCase{"RaiseAddsASixteenth", {.volume = 0.5f}, WidgetSoundAction::raise, 0.5625f, false},
        SoundCase{"RaiseAtFullStaysFull", {.volume = 1.0f}, WidgetSoundAction::raise, 1.0f, false},
        SoundCase{"LowerAtZeroStaysZero", {.volume = 0.0f}, WidgetSoundAction::lower, 0.0f, false},
        SoundCase{
            "LowerWhileMutedStaysMuted", {.volume = 0.5f, .muted = true}, WidgetSoundAction::lower, 0.4375f, true},
        SoundCase{"RaiseWithoutMuteControl", {.volume = 0.25f, .muted = std::nullopt}, WidgetSoundAction::raise,
            0.3125f, std::nullopt},
        SoundCase{"MuteMutes", {.muted = false}, WidgetSoundAction::mute, 0.5f, true},
        SoundCase{"MuteUnmutes", {.muted = true}, WidgetSoundAction::mute, 0.5f, false},
        SoundCase{"MuteWithoutVolumeControl", {.volumeSettable = false, .muted = false}, WidgetSoundAction::mute, 0.5f,
            true}),
    [](const auto& info) { return std::string(info.param.name); });

// Each case prepares the audio with a function, because some need more than an Output can
// describe, such as a removed property or a failing write.
struct RefusalCase {
    const char* name;
    std::function<void(SimulatedAudio&)> arrange;
    WidgetSoundAction action;
    QString message;
};

class SoundRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SoundRefusal, ThrowsChangesNothingReloadsNothingAndStillEnds)
{
    const RefusalCase& c = GetParam();
    IntentBench bench;
    c.arrange(bench.audio);
    // Counted after the arrangement, so that only writes made by the intent could change the
    // number.
    const auto writesBefore = bench.audio.writes().size();

    EXPECT_EQ(bench.perform(WidgetSoundIntent::name, WidgetSoundIntent(c.action).args()), Outcome::failure(c.message));
    // Holds for the failing write too: a change the audio refused is not counted among its writes.
    EXPECT_EQ(bench.audio.writes().size(), writesBefore);
    EXPECT_TRUE(bench.widgets.requests().isEmpty());
    EXPECT_EQ(bench.events, hooksAround);
}

// The intent tells three obstacles apart, each with its own text: no output device, no usable mute
// and no usable volume. A control that is missing and one that cannot be set give the same text.
INSTANTIATE_TEST_SUITE_P(Refusals, SoundRefusal,
    ::testing::Values(
        RefusalCase{"NoOutput", [](SimulatedAudio&) {}, WidgetSoundAction::raise, WidgetSoundIntent::noOutput},
        RefusalCase{"NoOutputForMute", [](SimulatedAudio&) {}, WidgetSoundAction::mute, WidgetSoundIntent::noOutput},
        RefusalCase{"MuteNotSettable", [](SimulatedAudio& a) { addOutput(a, {.muteSettable = false}); },
            WidgetSoundAction::mute, WidgetSoundIntent::noMute},
        RefusalCase{"MuteUnknown", [](SimulatedAudio& a) { addOutput(a, {.muted = std::nullopt}); },
            WidgetSoundAction::mute, WidgetSoundIntent::noMute},
        RefusalCase{"VolumeNotSettable", [](SimulatedAudio& a) { addOutput(a, {.volumeSettable = false}); },
            WidgetSoundAction::lower, WidgetSoundIntent::noVolume},
        RefusalCase{"VolumeUnknown",
            [](SimulatedAudio& a) {
                // The device remains the default output, so the refusal must concern its volume
                // and not a missing output.
                const ObjectID device = addOutput(a, {});
                a.removeProperty(device, address::virtualMainVolume);
            },
            WidgetSoundAction::raise, WidgetSoundIntent::noVolume},
        RefusalCase{"TheWriteFails",
            [](SimulatedAudio& a) {
                const ObjectID device = addOutput(a, {});
                // Only setting the volume fails. The intent can still find the device and read its
                // level, so the error comes from the write itself and its description ends up in
                // the message.
                a.fail(SimulatedAudio::Call::set, device, address::virtualMainVolume, -50);
            },
            WidgetSoundAction::raise, QStringLiteral("The sound server refused the change: Unspecified error.")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WidgetSoundIntent, WorksTheSameWhereNoHooksAreSet)
{
    // The false leaves the hooks unset, so the change and the reloads must happen without them and
    // "done" is the only event.
    IntentBench bench({}, false);
    const ObjectID device = addOutput(bench.audio, {.volume = 0.5f});
    EXPECT_EQ(
        bench.perform(WidgetSoundIntent::name, WidgetSoundIntent(WidgetSoundAction::lower).args()), Outcome::success());
    EXPECT_FLOAT_EQ(volumeOf(bench.audio, device), 0.4375f);
    EXPECT_EQ(bench.widgets.requests(), soundKinds);
    EXPECT_EQ(bench.events, QStringList{QStringLiteral("done")});
}
