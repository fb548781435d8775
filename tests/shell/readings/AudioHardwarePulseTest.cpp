// AudioHardware on the sound server, as the programs compose it, against a private PulseAudio server.
#include "platform/audio/AudioBackend.h"
#include "app/shell/readings/AudioHardware.h"
#include "shared/VeskError.h"
#include "tests/support/ThrownMessage.h"
#include "tests/support/TestServers.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace platform::audio;
using vesk::AudioHardware;
using vesk::AudioState;
using vesk::OutputDevice;
using vesk::test::PrivatePulseServer;

namespace {

// Milliseconds. An upper limit only: qWaitFor runs the event loop and returns as soon as its
// condition holds.
constexpr int patience = 15000;

// Created in an order that is neither that of their names nor that of the numbers in them, so the
// sorted list cannot come out right by chance.
std::vector<PrivatePulseServer::NullSink> threeSinks()
{
    return {{QStringLiteral("vesk_ten"), QStringLiteral("Speaker 10")},
        {QStringLiteral("vesk_two"), QStringLiteral("Speaker 2")},
        {QStringLiteral("vesk_phones"), QStringLiteral("Headphones")}};
}

// Asks the server through a client of its own, so a change is confirmed from outside the code
// under test. The line end is trimmed to let answers be compared whole.
QString pactlAnswer(const PrivatePulseServer& server, const QStringList& arguments)
{
    QString output;
    server.pactl(arguments, &output);
    return output.trimmed();
}

// Points libpulse at the test's server for the test's length.
class AudioHardwarePulseTest : public ::testing::Test {
protected:
    // The variable has to be in place before a test makes its backend, as libpulse takes the
    // server's address from it when connecting. The server is not started here: one test needs the
    // time before it runs.
    void SetUp() override
    {
        m_savedServer = qgetenv("PULSE_SERVER");
        server.exportEnvironment();
    }
    void TearDown() override { qputenv("PULSE_SERVER", m_savedServer); }

    PrivatePulseServer server{threeSinks()};

private:
    QByteArray m_savedServer;
};

} // namespace

TEST_F(AudioHardwarePulseTest, ListsReadsAndChangesTheServersSinks)
{
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    AudioBackend backend = AudioBackend::make(platform::Services(QString()));
    AudioHardware hardware(*backend.objects);
    // The sinks arrive through the event loop after connecting, not at construction. Asserted,
    // because the list is indexed up to 2 below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hardware.outputs().size() == 3; }, patience));

    const auto outputs = hardware.outputs();
    EXPECT_EQ(outputs[0].name, QStringLiteral("Headphones"));
    EXPECT_EQ(outputs[0].uid, QStringLiteral("vesk_phones"));
    // Digits count as a number: by plain text "Speaker 10" would come before "Speaker 2".
    EXPECT_EQ(outputs[1].name, QStringLiteral("Speaker 2"));
    EXPECT_EQ(outputs[2].name, QStringLiteral("Speaker 10"));

    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_two")});
    // Another client's choice reaches us with the server's notice, which may come after pactl ends.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // readState finds the current device in the list it is given, so a current id that is
            // missing from that list would leave device() empty.
            const AudioState now = hardware.readState(outputs);
            return now.device() && now.device()->uid == QStringLiteral("vesk_two");
        },
        patience));
    const AudioState state = hardware.readState(outputs);
    ASSERT_TRUE(state.device());
    EXPECT_EQ(state.device()->uid, QStringLiteral("vesk_two"));
    EXPECT_EQ(state.volume, 1.0) << "a new null sink plays at 100 %";
    EXPECT_EQ(state.muted, false);
    EXPECT_TRUE(state.adjustable && state.muteAdjustable && state.canSwitch);

    // Kept past the later switch to the headphones, where this id still names an existing sink
    // that is no longer the current one.
    const quint32 two = *state.current;
    hardware.setVolume(0.25, two);
    hardware.setMute(true, two);
    EXPECT_NEAR(hardware.readState(outputs).volume.value_or(-1), 0.25, 1e-4);
    EXPECT_EQ(hardware.readState(outputs).muted, true);
    // The spaces around the figure keep a level such as 125% from matching.
    EXPECT_TRUE(pactlAnswer(server, {QStringLiteral("get-sink-volume"), QStringLiteral("vesk_two")})
                    .contains(QStringLiteral(" 25% ")));
    EXPECT_EQ(pactlAnswer(server, {QStringLiteral("get-sink-mute"), QStringLiteral("vesk_two")}),
        QStringLiteral("Mute: yes"));

    // There is no wait after this call: the following checks count on the choice having reached
    // the server by the time select returns.
    hardware.select(outputs[0].id);
    EXPECT_EQ(pactlAnswer(server, {QStringLiteral("get-default-sink")}), QStringLiteral("vesk_phones"));
    EXPECT_EQ(hardware.readState(outputs).device(), outputs[0]);
    // The sink exists and could be changed, but a level meant for the output the user was looking
    // at must not land on one that has since been replaced. The 4242 below names no sink at all.
    EXPECT_EQ(vesk::test::thrownMessage([&] { hardware.setVolume(0.5, two); }),
        QStringLiteral("The output changed. Select the current device and try again."));
    EXPECT_EQ(
        vesk::test::thrownMessage([&] { hardware.select(4242); }), QStringLiteral("This output cannot be selected."));
}

TEST_F(AudioHardwarePulseTest, ListenersHearAnotherClientChangeTheOutput)
{
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    AudioBackend backend = AudioBackend::make(platform::Services(QString()));
    AudioHardware hardware(*backend.objects);
    ASSERT_TRUE(QTest::qWaitFor([&] { return hardware.outputs().size() == 3; }, patience));
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_ten")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return hardware.readState({}).current.has_value(); }, patience));
    const quint32 ten = *hardware.readState({}).current;

    std::vector<quint32> selectors;
    std::vector<PropertyData> values; // what each notice said the address changed to
    int defaultChanges = 0;
    hardware.observeDefaultOutput([&](quint32, const PropertyAddress*, const PropertyData*) { ++defaultChanges; });
    hardware.observeOutput(ten, true, [&](quint32 count, const PropertyAddress* addresses, const PropertyData* data) {
        // One notice can carry several addresses, with data running parallel to them. Data may be
        // null; an empty value is stored then, so both lists keep the same length and index.
        for (quint32 i = 0; i < count; ++i) {
            selectors.push_back(addresses[i].selector);
            values.push_back(data ? data[i] : PropertyData());
        }
    });

    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_ten"), QStringLiteral("40%")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !selectors.empty(); }, patience));
    // Exactly one entry: a change of level must not be announced as a change of mute as well.
    EXPECT_EQ(selectors, std::vector<quint32>{selector::virtualMainVolume});
    // PulseAudio keeps a level in whole steps of 1/65536. 40% is 26214.4 steps, stored as 26214,
    // which reads back as 0.39999, so an exact comparison would fail.
    EXPECT_NEAR(hardware.readState({}).volume.value_or(-1), 0.4, 1e-4);
    ASSERT_TRUE(std::holds_alternative<float>(values.front())) << "the notice carries the new level";
    EXPECT_NEAR(std::get<float>(values.front()), 0.4, 1e-4);
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("vesk_ten"), QStringLiteral("toggle")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return selectors.size() == 2; }, patience));
    EXPECT_EQ(selectors.back(), selector::mute);
    // Mute travels as a quint32 and not a bool. The sink started unmuted, so the toggle gives 1.
    EXPECT_EQ(values.back(), PropertyData(quint32(1)));

    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_phones")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return defaultChanges == 1; }, patience));

    // Stopped following: the next change is heard by nobody but the default-output listener.
    hardware.observeOutput(ten, false, {});
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_ten"), QStringLiteral("60%")});
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_ten")});
    // That something was not heard cannot be waited for. The volume change is sent first and the
    // default change second, so once the second has been heard, a notice of the first would have
    // been delivered too; the list still holds the earlier two.
    EXPECT_TRUE(QTest::qWaitFor([&] { return defaultChanges == 2; }, patience));
    EXPECT_EQ(selectors.size(), 2u);
}

TEST_F(AudioHardwarePulseTest, EmptyWhileNoServerRunsThenTheDevicesOnceItStarts)
{
    // Made while nothing answers at the server's address. The backend has to come up empty and
    // connect later by itself, with the same object and the same listener.
    AudioBackend backend = AudioBackend::make(platform::Services(QString()));
    AudioHardware hardware(*backend.objects);
    int defaultChanges = 0;
    hardware.observeDefaultOutput([&](quint32, const PropertyAddress*, const PropertyData*) { ++defaultChanges; });

    EXPECT_TRUE(hardware.outputs().empty());
    // With no server the state equals a default-made one: no outputs, no current device, no level
    // left at some made-up value.
    EXPECT_EQ(hardware.readState(hardware.outputs()), AudioState{});
    // The id 2 names nothing here. Without a current output no id can match, so the refusal uses
    // the same text as for an output that has changed.
    EXPECT_EQ(vesk::test::thrownMessage([&] { hardware.setVolume(0.5, 2); }),
        QStringLiteral("The output changed. Select the current device and try again."));
    EXPECT_EQ(vesk::test::thrownMessage([&] { hardware.setMute(true, 2); }),
        QStringLiteral("The output changed. Select the current device and try again."));
    EXPECT_EQ(
        vesk::test::thrownMessage([&] { hardware.select(2); }), QStringLiteral("This output cannot be selected."));

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // More than none, not exactly one: the number of notices during a start is not fixed. No
    // further wait follows, so the devices have to be listed by the time the listener is called.
    EXPECT_TRUE(QTest::qWaitFor([&] { return defaultChanges > 0; }, patience));
    const auto outputs = hardware.outputs();
    EXPECT_EQ(outputs.size(), 3u);
    const AudioState state = hardware.readState(outputs);
    EXPECT_TRUE(state.device() && state.canSwitch);
}

TEST(AudioBackend, SimulatesOnlyWhenAskedTo)
{
    // The space after the comma is part of the test: "audio" has to be recognised with it.
    const AudioBackend simulated = AudioBackend::make(platform::Services(QStringLiteral("power, audio")));
    EXPECT_TRUE(simulated.simulated);
    AudioHardware hardware(*simulated.objects);
    const AudioState state = hardware.readState(hardware.outputs());
    EXPECT_EQ(state.outputs.size(), 2u);
    EXPECT_TRUE(state.device() && state.volume && state.muted);

    // Naming another service leaves the sound real, so the choice is made for each service by
    // itself.
    EXPECT_FALSE(AudioBackend::make(platform::Services(QStringLiteral("power"))).simulated);
}
