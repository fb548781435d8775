// The audio section over the model's sound output on the simulated sound system.
#include "app/dashboard/AudioSection.h"
#include "app/dashboard/DashboardInstrument.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Dial.h"
#include "tests/dashboard/SectionFixture.h"

#include <QComboBox>
#include <QSlider>

using namespace vesk;
using namespace vesk::test;
using namespace platform::audio;

namespace {

// The rows' texts in order, so a comparison checks the sequence as well as the content.
QStringList entries(const QComboBox& picker)
{
    QStringList names;
    for (int i = 0; i < picker.count(); ++i)
        names << picker.itemText(i);
    return names;
}

} // namespace

// The model is built on the first show() and not in the constructor, so a test can add its outputs
// to the simulated sound system beforehand.
class Audio : public SectionFixture {
protected:
    AudioSection& show(VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        // Only the first call makes the model and starts observing; a later one would place a new
        // section over the same model. settle() lets the first reading finish before the section
        // is built.
        if (!model) {
            make().startObservingAudioOutput();
            settle();
        }
        return place<AudioSection>([&] { return new AudioSection(*model); }, finish, scheme);
    }
    // Reads the sound state again, as the model does after a change it was told of.
    void reread()
    {
        model->refresh();
        // Runs what the refresh queued, so the caller's checks see the new reading and not the one
        // before.
        settle();
    }
};

TEST_F(Audio, AnAdjustableOutputOffersEveryControl)
{
    const ObjectID speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    // Speakers must stay the current output although the headphones come second; the detail and
    // picker checks below depend on it.
    addOutput(QStringLiteral("Headphones with a name long enough to need cutting short"), 0.3f, false);
    AudioSection& section = show();
    ASSERT_NE(section.volumeSlider(), nullptr);
    EXPECT_EQ(section.volumeSlider()->accessibleName(), QStringLiteral("Output volume"));
    // The width limit is on the widget around the slider, so the slider's parent is measured.
    EXPECT_LE(section.findChild<QSlider*>()->parentWidget()->maximumWidth(), 248);
    EXPECT_TRUE(section.instrument()->dial()->adjustable());
    EXPECT_EQ(section.instrument()->dial()->accessibleLabel(), QStringLiteral("Output volume dial"));
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("50%"));
    EXPECT_EQ(section.instrument()->detailText(), QStringLiteral("Speakers"));
    ASSERT_NE(section.outputPicker(), nullptr);
    EXPECT_EQ(entries(*section.outputPicker()).size(), 2) << "no \"Unavailable\" with a current output";
    EXPECT_EQ(section.outputPicker()->currentText(), QStringLiteral("Speakers"));
    EXPECT_TRUE(section.outputPicker()->isEnabled());
    EXPECT_EQ(section.volumeState(), QStringLiteral("Adjustable"));
    EXPECT_EQ(section.muteState(), QStringLiteral("Off"));
    EXPECT_EQ(section.muteButton()->symbol(), QStringLiteral("speaker.slash"));
    EXPECT_EQ(section.muteButton()->accessibleName(), QStringLiteral("Mute output"));
    EXPECT_FALSE(section.muteButton()->prominent());
    EXPECT_TRUE(section.savePresetButton()->isEnabled());
    EXPECT_FALSE(section.recallButton()->isEnabled()) << "no preset yet";
    EXPECT_EQ(section.notice(), QString());
    renderWindow(QStringLiteral("dashboard-audio-adjustable"));

    // Each control calls its one operation; the section follows the model.
    section.volumeSlider()->setValue(734);
    // The slider counts in thousandths: 734 is 0.734, which becomes 0.73 and reads as 73%. The
    // comparison is exact, so a single-precision 0.73 widened to double would not pass.
    EXPECT_EQ(model->displayVolume(), 0.73) << "whole hundredths";
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("73%"));
    section.muteButton()->click();
    reread();
    // Read from the simulated device itself, which shows that the click reached the hardware and
    // did not just change the button.
    EXPECT_EQ(std::get<quint32>(*audio.property(speakers, address::mute)), 1u);
    EXPECT_EQ(section.muteState(), QStringLiteral("On"));
    // The name, tooltip and symbol tell what the next click will do, while muteState() tells what
    // holds now. That is why "On" goes with "Unmute output".
    EXPECT_EQ(section.muteButton()->accessibleName(), QStringLiteral("Unmute output"));
    EXPECT_EQ(section.muteButton()->toolTip(), QStringLiteral("Unmute output"));
    EXPECT_EQ(section.muteButton()->symbol(), QStringLiteral("speaker.wave.2"));
    EXPECT_TRUE(section.muteButton()->prominent());
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("Muted"));
    section.savePresetButton()->click();
    settle();
    // Only the start of the notice is compared, so the text after the device's name may change
    // without breaking the test.
    EXPECT_TRUE(section.notice().startsWith(QStringLiteral("Preset saved for Speakers")));
    EXPECT_TRUE(section.recallButton()->isEnabled());
    renderWindow(QStringLiteral("dashboard-audio-muted-preset"));

    const int phones = section.outputPicker()->findText(QStringLiteral("Headphones"), Qt::MatchStartsWith);
    // findText gives -1 when no row matches, which must not reach setCurrentIndex.
    ASSERT_GE(phones, 0);
    // Setting the index from code does not emit activated, the signal for a user's choice, so it
    // is emitted by hand on the next line.
    section.outputPicker()->setCurrentIndex(phones);
    emit section.outputPicker()->activated(phones);
    settle();
    EXPECT_EQ(
        model->audio().device()->name, QStringLiteral("Headphones with a name long enough to need cutting short"));
    EXPECT_EQ(section.outputPicker()->currentIndex(), phones);
    // The preset saved above belongs to the speakers alone, so Recall is disabled again after the
    // switch.
    EXPECT_FALSE(section.recallButton()->isEnabled()) << "the headphones have no preset";
    EXPECT_LE(section.outputPicker()->sizeHint().width(), 300) << "a long name does not widen the panel";
    renderWindow(QStringLiteral("dashboard-audio-long-name"));
}

namespace {

// The ways in which an output can hold back controls. The switch in the test turns each value into
// one change on the simulated sound system.
enum class Limit { deviceManaged, muteUnknown, noCurrent, unknownCurrent, noVolume };

// One limit and what the section must show under it: whether the slider exists, the dial turns,
// and Mute and Save are enabled, then the three texts and the picker's rows in order.
struct AudioCase {
    const char* name;
    Limit limit;
    bool volumeRow, dialTurns, muteEnabled, save;
    QString volume, mute, detail;
    QStringList pickerEntries;
};

// Saving needs a volume that can be read, not one that can be set: "device-managed" may save and
// "no-volume" may not, though both show "Device-managed" and have no slider. A missing and an
// unknown current output must look the same, so those two rows expect equal results.
const AudioCase audioCases[] = {
    {"device-managed", Limit::deviceManaged, false, false, true, true, QStringLiteral("Device-managed"),
        QStringLiteral("Off"), QStringLiteral("Speakers"), {QStringLiteral("Speakers")}},
    // A mute the hardware cannot read is not offered as settable either.
    {"mute-unknown", Limit::muteUnknown, true, true, false, true, QStringLiteral("Adjustable"),
        QStringLiteral("Unavailable"), QStringLiteral("Speakers"), {QStringLiteral("Speakers")}},
    {"no-current", Limit::noCurrent, false, false, false, false, QStringLiteral("Device-managed"),
        QStringLiteral("Unavailable"), QStringLiteral("Output unavailable"),
        {QStringLiteral("Unavailable"), QStringLiteral("Speakers")}},
    {"unknown-current", Limit::unknownCurrent, false, false, false, false, QStringLiteral("Device-managed"),
        QStringLiteral("Unavailable"), QStringLiteral("Output unavailable"),
        {QStringLiteral("Unavailable"), QStringLiteral("Speakers")}},
    {"no-volume", Limit::noVolume, false, false, true, false, QStringLiteral("Device-managed"), QStringLiteral("Off"),
        QStringLiteral("Speakers"), {QStringLiteral("Speakers")}},
};

// googletest calls this to print the parameter in messages; without it the bytes of the struct
// would be printed. It has to be in the namespace of AudioCase to be found.
void PrintTo(const AudioCase& c, std::ostream* os)
{
    *os << c.name;
}

} // namespace

class AudioLimits : public Audio, public ::testing::WithParamInterface<AudioCase> {};

TEST_P(AudioLimits, ControlsFollowWhatTheDeviceAllows)
{
    const AudioCase& c = GetParam();
    const ObjectID speakers = addOutput(QStringLiteral("Speakers"), 0.5f);
    // The section is built while the speakers still allow everything, so each case checks that an
    // existing section follows the change.
    AudioSection& section = show();
    switch (c.limit) {
    case Limit::deviceManaged:
        model->savePreset(); // a preset Recall still may not apply
        audio.setSettable(speakers, address::virtualMainVolume, false);
        break;
    case Limit::muteUnknown:
        // Set after show() has taken its first reading, so it is the reread below that meets the
        // failure.
        audio.fail(SimulatedAudio::Call::get, speakers, address::mute, 1);
        break;
    case Limit::noCurrent:
        switchDefault(unknownObject);
        break;
    case Limit::unknownCurrent:
        // An id that stands for none of the listed outputs, unlike the case above, where the
        // system names no current device at all.
        switchDefault(4242);
        break;
    case Limit::noVolume:
        audio.removeProperty(speakers, address::virtualMainVolume);
        break;
    }
    reread();
    EXPECT_EQ(section.volumeSlider() != nullptr, c.volumeRow);
    EXPECT_EQ(section.instrument()->dial()->adjustable(), c.dialTurns);
    ASSERT_NE(section.outputPicker(), nullptr);
    EXPECT_EQ(entries(*section.outputPicker()), c.pickerEntries);
    // Row 0 is "Unavailable" in the two cases without a usable current output and "Speakers" in
    // the others, so one check serves all five.
    EXPECT_EQ(section.outputPicker()->currentIndex(), 0);
    EXPECT_EQ(section.muteButton()->isEnabled(), c.muteEnabled);
    EXPECT_EQ(section.savePresetButton()->isEnabled(), c.save);
    EXPECT_FALSE(section.recallButton()->isEnabled());
    EXPECT_EQ(section.volumeState(), c.volume);
    EXPECT_EQ(section.muteState(), c.mute);
    EXPECT_EQ(section.instrument()->detailText(), c.detail);
    // No case mutes the output, so the button keeps its unmuted look even where it is disabled or
    // the state is "Unavailable".
    EXPECT_EQ(section.muteButton()->symbol(), QStringLiteral("speaker.slash"));
    EXPECT_EQ(section.muteButton()->accessibleName(), QStringLiteral("Mute output"));
    EXPECT_FALSE(section.muteButton()->prominent());
    renderWindow(QStringLiteral("dashboard-audio-") + QLatin1String(c.name));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioLimits, ::testing::ValuesIn(audioCases), [](const ::testing::TestParamInfo<AudioCase>& info) {
        // Test names may hold only letters, digits and underscores, so "device-managed" becomes
        // "device_managed".
        return QString::fromLatin1(info.param.name).replace(u'-', u'_').toStdString();
    });

TEST_F(Audio, WithoutOutputsThePickerGivesWay)
{
    AudioSection& section = show(VeskFinish::monochrome, ColorScheme::dark);
    EXPECT_EQ(section.outputPicker(), nullptr);
    EXPECT_TRUE(section.findChild<QWidget*>(QStringLiteral("audio-no-outputs"))->isVisible());
    EXPECT_EQ(section.instrument()->reading().value, QStringLiteral("—"));
    EXPECT_FALSE(section.savePresetButton()->isEnabled());
    renderWindow(QStringLiteral("dashboard-audio-no-outputs"));

    // A QPointer turns null when its object is destroyed, so the comparison at the end fails if
    // the section rebuilt its instrument instead of updating it.
    const QPointer<DashboardInstrument> instrument = section.instrument();
    addOutput(QStringLiteral("Speakers"));
    // The same section must now grow a picker in place; show() is not called again.
    reread();
    ASSERT_NE(section.outputPicker(), nullptr);
    EXPECT_EQ(section.instrument(), instrument.data()) << "the instrument is kept as readings change";
}
