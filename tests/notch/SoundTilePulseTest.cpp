// The sound tile over the model on a private PulseAudio server: a slider move and an output pick
// reach the server, and a change made by another client shows in the tile.
#include "app/notch/SoundControls.h"
#include "platform/audio/AudioBackend.h"
#include "shared/design/Dial.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/TestServers.h"

#include <QComboBox>
#include <QSlider>
#include <QTest>

using namespace vesk;
using vesk::test::PrivatePulseServer;

namespace {

constexpr int patience = 15000;

class SoundTilePulse : public test::ModelFixture {
protected:
    void SetUp() override
    {
        m_savedServer = qgetenv("PULSE_SERVER");
        server.exportEnvironment();
        ASSERT_TRUE(server.start()) << server.error().toStdString();
        backend = platform::audio::AudioBackend::make(platform::Services(QString()));
        ASSERT_FALSE(backend.simulated);
        pulse = std::make_unique<AudioHardware>(*backend.objects);
        ASSERT_TRUE(QTest::qWaitFor([&] { return pulse->outputs().size() == 2; }, patience));
        server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_speakers")});
        model = std::make_unique<VeskModel>(VeskModel::Platform{clock, executor, *defaults, *pulse, power, performance,
            network, volumes, widgets, store, VeskSnapshot::groupID(), false});
        model->startObservingAudioOutput();
        ASSERT_TRUE(until([&] { return model->audio().device().has_value(); }));
    }
    void TearDown() override
    {
        model.reset();
        qputenv("PULSE_SERVER", m_savedServer);
    }

    // Runs the loop, the posted tasks and the write pause until `done` holds.
    bool until(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                settle();
                advance(VeskModel::volumeWritePause);
                return done();
            },
            patience);
    }

    QString pactl(const QStringList& arguments) const
    {
        QString output;
        server.pactl(arguments, &output);
        return output.trimmed();
    }

    PrivatePulseServer server{
        std::vector<PrivatePulseServer::NullSink>{{QStringLiteral("vesk_speakers"), QStringLiteral("Speakers")},
            {QStringLiteral("vesk_phones"), QStringLiteral("Headphones")}}};
    platform::audio::AudioBackend backend;
    std::unique_ptr<AudioHardware> pulse;

private:
    QByteArray m_savedServer;
};

} // namespace

TEST_F(SoundTilePulse, TheSliderAndThePickerReachTheServerAndItsChangesComeBack)
{
    SoundControls tile(*model, false, false);
    ASSERT_NE(tile.outputLevel(), nullptr);
    ASSERT_NE(tile.outputDevice(), nullptr);
    EXPECT_EQ(tile.outputDevice()->currentText(), QStringLiteral("Speakers"));

    tile.outputLevel()->setValue(300);
    EXPECT_TRUE(until([&] {
        return pactl({QStringLiteral("get-sink-volume"), QStringLiteral("vesk_speakers")})
            .contains(QStringLiteral(" 30% "));
    }));

    emit tile.outputDevice()->activated(tile.outputDevice()->findText(QStringLiteral("Headphones")));
    EXPECT_TRUE(until([&] { return pactl({QStringLiteral("get-default-sink")}) == QStringLiteral("vesk_phones"); }));
    EXPECT_TRUE(until([&] { return tile.outputDevice()->currentText() == QStringLiteral("Headphones"); }));

    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_phones"), QStringLiteral("45%")});
    EXPECT_TRUE(until([&] { return tile.outputLevel()->value() == 450; }));
    EXPECT_EQ(tile.volumeDial()->reading().value, QStringLiteral("45%"));
}
