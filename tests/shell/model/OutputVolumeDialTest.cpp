// A sound dial following the output volume, as the notch's sound tile, the dashboard's audio
// section and the studio console all show it.
#include "app/shell/OutputVolumeDial.h"
#include "tests/shell/model/ModelFixture.h"

using namespace vesk;
using namespace platform::audio;
using vesk::test::ModelFixture;

class OutputDial : public ModelFixture {};

TEST_F(OutputDial, ShowsTheLevelBeingSetAndTurnsOnlyWhileTheOutputTakesAVolume)
{
    const ObjectID speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    make().startObservingAudioOutput();
    settle();
    Dial dial(Module::audio, {}, 104);
    OutputVolumeDial::follow(dial, *model);
    EXPECT_EQ(dial.reading().value, QStringLiteral("50%"));
    EXPECT_EQ(dial.reading().detail, QStringLiteral("Speakers"));
    ASSERT_TRUE(dial.adjustable());

    dial.request(0.8);
    OutputVolumeDial::follow(dial, *model);
    EXPECT_EQ(dial.reading().value, QStringLiteral("80%")) << "the level being set, before the hardware has it";
    settle();
    ASSERT_FALSE(volumeWrites().empty());
    EXPECT_NEAR(volumeWrites().back(), 0.8, 1e-6);

    // The output stops taking a volume: the dial only shows the level, and a drag under way writes
    // nothing.
    const auto writes = volumeWrites().size();
    audio.setSettable(speakers, address::virtualMainVolume, false);
    model->refresh();
    settle();
    ASSERT_FALSE(model->audio().adjustable);
    OutputVolumeDial::follow(dial, *model);
    EXPECT_FALSE(dial.adjustable());
    dial.request(0.2);
    settle();
    EXPECT_EQ(volumeWrites().size(), writes);
}

TEST_F(OutputDial, AHandlerKeptPastTheModelWritesNothing)
{
    addOutput(QStringLiteral("Speakers"), 0.5f);
    make().startObservingAudioOutput();
    settle();
    const Dial::Change change = OutputVolumeDial::change(*model);
    ASSERT_TRUE(change);
    model.reset();
    change(0.3);
    settle();
    EXPECT_TRUE(volumeWrites().empty());
}
