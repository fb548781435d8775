// The model's sound output: the coalescing volume writer, mute, output selection, presets per
// output uid, the followed device's listeners and the sound publish.
#include "tests/shell/model/ModelFixture.h"

#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace vesk;
using namespace platform::audio;
using vesk::test::ModelFixture;

namespace {

// Compared as a list, so the order of the requests counts as well as their names.
const QStringList soundKinds{QStringLiteral("vesk.audio"), QStringLiteral("vesk.overview"),
    QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")};

} // namespace

class Sound : public ModelFixture {
protected:
    void SetUp() override
    {
        speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
        make().startObservingAudioOutput();
        advance(VeskModel::soundPublishDelay); // the first read's sound publish
        widgets.clear();
    }

    ObjectID speakers = 0;
};

TEST_F(Sound, OutOfRangeLevelsAreClampedAndImpossibleRequestsDropped)
{
    model->setVolume(1.7);
    EXPECT_EQ(model->displayVolume(), 1.0) << "the new level shows at once";
    settle();
    model->setVolume(1.0); // the level already shown: no second write
    advance(VeskModel::volumeWritePause);
    EXPECT_EQ(volumeWrites(), std::vector<float>{1.0f});

    // NaN compares false with both ends of the range, so clamping alone would let it through to
    // the device. Such a level has to be turned away before that.
    for (double impossible : {std::nan(""), std::numeric_limits<double>::infinity()})
        model->setVolume(impossible);
    audio.setSettable(speakers, address::virtualMainVolume, false);
    // The refresh has to finish first: setVolume goes by the state last read, and until then the
    // output still counts as adjustable. The same holds below, where there is no current output.
    model->refresh();
    settle();
    model->setVolume(0.2);
    switchDefault(unknownObject);
    model->refresh();
    settle();
    model->setVolume(0.3);
    // Time enough for a writer to run if one had been started. Dropped requests leave no write, no
    // notice and no preview behind.
    advance(1);
    EXPECT_EQ(volumeWrites(), std::vector<float>{1.0f});
    EXPECT_EQ(model->audioNotice(), std::nullopt);
    EXPECT_EQ(model->volumePreview(), std::nullopt);
}

TEST_F(Sound, ABurstOfRequestsEndsInTheNewestLevelWrittenOnce)
{
    widgets.clear();
    // Requests made in one turn: only the newest is taken by the writer.
    model->setVolume(0.2);
    model->setVolume(0.3);
    model->setVolume(0.3);
    // One turn lets the writer take 0.3 and start, without letting it finish. The 0.2 was replaced
    // before anyone took it and never reaches the device.
    executor.turn();
    // Requests while the write is under way replace each other.
    model->setVolume(0.6);
    model->setVolume(0.7);
    EXPECT_EQ(model->displayVolume(), 0.7);
    EXPECT_EQ(model->reading(Module::audio).value, QStringLiteral("70%"));
    EXPECT_EQ(model->reading(Module::audio, false).value, QStringLiteral("50%")) << "the widgets show the device";
    executor.drain();
    EXPECT_EQ(volumeWrites(), std::vector<float>{0.3f});

    // At 0.6 of the pause the second write is still held back, at 1.2 it is done. The 0.6 asked
    // for in between was replaced by 0.7 and is not written.
    advance(VeskModel::volumeWritePause * 0.6);
    EXPECT_EQ(volumeWrites(), std::vector<float>{0.3f}) << "the pause between writes";
    advance(VeskModel::volumeWritePause * 0.6);
    EXPECT_EQ(volumeWrites(), std::vector<float>({0.3f, 0.7f}));
    // The preview outlasts the last write by one more pause, as the writer waits to see whether
    // another request comes before it ends.
    ASSERT_TRUE(model->volumePreview());

    advance(VeskModel::volumeWritePause * 1.2);
    EXPECT_EQ(model->volumePreview(), std::nullopt) << "the writer ended";
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.7f);
    // A drag can take many writes, so the publish is left until the writer has ended; the widgets
    // are then reloaded once for the whole burst.
    EXPECT_TRUE(widgets.requests().isEmpty());

    advance(VeskModel::soundPublishDelay);
    EXPECT_EQ(widgets.requests(), soundKinds) << "one sound publish after the writer";
}

TEST_F(Sound, ARefusedWriteShowsItsTextAndTheDeviceThatIsNowCurrent)
{
    const ObjectID phones = addOutput(QStringLiteral("Studio Phones"), 0.4f, false);
    model->setVolume(0.9);
    // The writer has 0.9 for the speakers in hand when the default moves to the phones. The write
    // ends in a refusal, and the state is read again so that the user sees which device is
    // current.
    executor.turn();
    switchDefault(phones);
    settle();
    advance(VeskModel::volumeWritePause);
    EXPECT_EQ(model->audioNotice(), QStringLiteral("The output changed. Select the current device and try again."));
    EXPECT_EQ(model->volumePreview(), std::nullopt);
    EXPECT_EQ(model->audio().current, phones);

    // The next successful write clears the notice.
    model->setVolume(0.1);
    settle();
    EXPECT_EQ(model->audioNotice(), std::nullopt);
}

TEST_F(Sound, SelectingAnOutputDropsThePendingLevel)
{
    const ObjectID phones = addOutput(QStringLiteral("Studio Phones"), 0.4f, false);
    model->setVolume(0.9);
    // Chosen in the same turn, before the writer has taken the level. The 0.9 was meant for the
    // speakers, so it must reach neither them nor the phones.
    model->selectOutput(phones);
    EXPECT_EQ(model->volumePreview(), std::nullopt);
    advance(1);
    EXPECT_TRUE(volumeWrites().empty());
    EXPECT_EQ(model->audio().current, phones);
    EXPECT_EQ(model->reading(Module::audio).detail, QStringLiteral("Studio Phones"));
}

TEST_F(Sound, MuteFlipsTheCurrentOutputAndPublishesTheFourKinds)
{
    widgets.clear();
    model->toggleMute();
    EXPECT_EQ(model->audio().muted, true);
    EXPECT_EQ(model->reading(Module::audio).value, QStringLiteral("Muted"));
    advance(VeskModel::soundPublishDelay);
    EXPECT_EQ(widgets.requests(), soundKinds);

    // The device refuses the change. The model keeps the state the device really has, muted, and
    // explains itself in the notice instead of showing the flip that did not happen.
    audio.fail(SimulatedAudio::Call::set, speakers, address::mute, -1);
    model->toggleMute();
    EXPECT_TRUE(model->audioNotice().has_value());
    EXPECT_EQ(model->audio().muted, true);
}

TEST_F(Sound, PresetsAreKeptPerOutputUidAndSurviveARestart)
{
    const ObjectID phones = addOutput(QStringLiteral("Studio Phones"), 0.35f);
    settle();
    QSignalSpy presets(model.get(), &VeskModel::presetsChanged);
    model->savePreset();
    EXPECT_EQ(presets.count(), 1);
    EXPECT_EQ(model->audioNotice(), QStringLiteral("Preset saved for Studio Phones."));
    EXPECT_TRUE(model->hasPreset());
    // The stored text is checked directly because it has to be readable by the next start. Its key
    // is the output's uid and not the object id, which belongs to one run of the sound system.
    const auto stored = decode<std::map<QString, AudioPreset>>(defaults->data(VeskModel::presetsKey).value_or(""));
    ASSERT_TRUE(stored);
    ASSERT_TRUE(stored->contains(QStringLiteral("studio-phones")));
    EXPECT_FLOAT_EQ(stored->at(QStringLiteral("studio-phones")).volume, 0.35f);
    EXPECT_EQ(stored->at(QStringLiteral("studio-phones")).muted, false);

    model->selectOutput(speakers);
    EXPECT_FALSE(model->hasPreset());
    // From here the speakers are muted, then the phones are muted and set to 0.9. Both of the
    // phones' values now differ from the preset's 0.35 and unmuted, so the recall has to put back
    // each of them.
    model->toggleMute();
    model->selectOutput(phones);
    model->toggleMute();
    audio.setProperty(phones, address::virtualMainVolume, 0.9f, true);
    model->refresh();
    settle();

    // A second model on the same defaults and the same simulated devices stands for a restart.
    make().startObservingAudioOutput();
    settle();
    ASSERT_TRUE(model->hasPreset()) << "read back at creation";
    model->recallPreset();
    advance(1);
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.35f);
    EXPECT_EQ(model->audio().muted, false);
}

TEST_F(Sound, APresetWithoutMuteOrOnAnOutputWithoutMuteRecallsOnlyTheVolume)
{
    // The preset has no "muted" entry, which means mute is left as it is and not that it is off.
    // The output is muted first so that a wrongly assumed false would show.
    defaults->setData(VeskModel::presetsKey, R"({"speakers":{"volume":0.25}})");
    make().startObservingAudioOutput();
    settle();
    model->toggleMute();
    model->recallPreset();
    advance(1);
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.25f);
    EXPECT_EQ(model->audio().muted, true);

    defaults->setData(VeskModel::presetsKey, R"({"speakers":{"volume":0.75,"muted":false}})");
    make().startObservingAudioOutput();
    settle();
    // The speakers are still muted from the first half. The preset asks for unmuted but the device
    // no longer takes a mute, so that part is passed over and the volume is still set to 0.75.
    audio.setSettable(speakers, address::mute, false);
    model->refresh();
    settle();
    model->recallPreset();
    advance(1);
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.75f);
    EXPECT_EQ(model->audio().muted, true);

    // Unreadable presets count as none, and the model is still made.
    defaults->setData(VeskModel::presetsKey, "{not json");
    make();
    EXPECT_TRUE(model->presets().empty());
    EXPECT_FALSE(model->hasPreset());
}

TEST_F(Sound, AnOutputWithoutVolumeSavesNothing)
{
    audio.removeProperty(speakers, address::virtualMainVolume);
    model->refresh();
    settle();
    model->savePreset();
    EXPECT_FALSE(model->hasPreset());
    EXPECT_EQ(model->audioNotice(), std::nullopt);
    EXPECT_FALSE(defaults->contains(VeskModel::presetsKey));
}

TEST_F(Sound, TheListenersFollowTheCurrentDevice)
{
    const ObjectID phones = addOutput(QStringLiteral("Studio Phones"), 0.4f, false);
    // The listeners on the mute address show which device is followed. They have to move with the
    // default output, or the old device would go on triggering reads.
    EXPECT_GT(audio.listenerCount(speakers, address::mute), 0u);
    switchDefault(phones);
    settle();
    EXPECT_EQ(model->audio().current, phones) << "the default-output listener read the state";
    EXPECT_EQ(audio.listenerCount(speakers, address::mute), 0u);
    EXPECT_GT(audio.listenerCount(phones, address::mute), 0u);

    audio.setProperty(phones, address::virtualMainVolume, 0.8f, true);
    // Changing the simulated property is silent; firing the address is what calls the listeners
    // and makes the model read the new level.
    audio.fire(phones, {address::virtualMainVolume});
    settle();
    EXPECT_FLOAT_EQ(model->audio().volume.value_or(-1), 0.8f);

    switchDefault(unknownObject);
    settle();
    EXPECT_EQ(model->audio().current, std::nullopt);
    EXPECT_EQ(audio.listenerCount(phones, address::mute), 0u);
    EXPECT_EQ(model->reading(Module::audio).detail, QStringLiteral("Output unavailable"));
}

TEST_F(Sound, AChangeOfTheOutputListAloneSchedulesNoPublish)
{
    // The handler also checks its arguments: the first is the state before the change and the
    // second the state after, so the list may only have grown.
    int changes = 0;
    QObject::connect(model.get(), &VeskModel::audioChanged, [&](const AudioState& before, const AudioState& after) {
        ++changes;
        EXPECT_LT(before.outputs.size(), after.outputs.size());
    });
    widgets.clear();
    addOutput(QStringLiteral("Display"), 0.5f, false);
    model->refresh();
    settle();
    EXPECT_EQ(changes, 1);
    advance(1);
    // Looks for one kind instead of an empty list, since the refresh makes the first full publish,
    // which has a reload of its own.
    EXPECT_FALSE(widgets.requests().contains(QStringLiteral("vesk.audio")));
}
