// The sound-server backend against a private PulseAudio server started by each test.
#include "platform/audio/linux/PulseAudioObjects.h"
#include "platform/audio/linux/PulseConnection.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace platform::audio;
using vesk::test::PrivatePulseServer;

namespace {

using namespace platform::audio::address;
constexpr const PropertyAddress& defaultOutput = defaultOutputDevice;
constexpr const PropertyAddress& uid = deviceUID;
constexpr const PropertyAddress& volume = virtualMainVolume;
constexpr const PropertyAddress& scalar = volumeScalar;

// Upper limit in milliseconds for the waits. qWaitFor() returns as soon as its condition holds, so
// a generous limit costs time only when a test fails.
constexpr int patience = 15000;

// Reads a property as T. The result is empty both when the call fails and when it succeeds with
// data of another type; the optional status tells the two apart, since it stays ok in the second
// case.
template <typename T>
std::optional<T> read(AudioObjects& objects, ObjectID object, const PropertyAddress& address, Status* status = nullptr)
{
    // The size goes in as the room offered and comes back as the bytes used. An answer is cut to
    // the room, so this must be ample: 4096 bytes hold 1024 ids of four bytes.
    quint32 size = 4096;
    PropertyData data;
    const Status result = objects.propertyData(object, address, size, data);
    if (status)
        *status = result;
    if (result != status::ok || !std::holds_alternative<T>(data))
        return std::nullopt;
    return std::get<T>(data);
}

// A failed read and an empty list look the same here. That lets a test poll for a number of
// devices while the server is still starting or being rejoined.
std::vector<ObjectID> ids(
    AudioObjects& objects, ObjectID object = systemObject, const PropertyAddress& address = devices)
{
    return read<std::vector<ObjectID>>(objects, object, address).value_or(std::vector<ObjectID>{});
}

// The device whose uid is the sink name.
ObjectID deviceNamed(AudioObjects& objects, const QString& sink)
{
    // A device that disappears between the listing and the read gives an empty optional, which
    // never equals the name, so it is passed over.
    for (ObjectID id : ids(objects)) {
        if (read<QString>(objects, id, uid) == sink)
            return id;
    }
    return unknownObject;
}

// The size is taken from the value itself, so a refusal for a wrong value comes from its type and
// not from a mismatched size argument.
Status set(AudioObjects& objects, ObjectID object, const PropertyAddress& address, PropertyData value)
{
    return objects.setPropertyData(object, address, dataSize(value), value);
}

// The raw channel volumes of a sink as pactl reports them.
std::vector<int> channelVolumes(const PrivatePulseServer& server, const QString& sink)
{
    QString output;
    server.pactl({QStringLiteral("get-sink-volume"), sink}, &output);
    std::vector<int> channels;
    // Matches one channel at a time: from "front-left: 26214 / 40%" it takes 26214. The leading
    // "Volume:" is skipped because no number follows it. On this raw scale 65536 is 100 %. Output
    // without a match gives an empty list.
    static const QRegularExpression channel(QStringLiteral("[\\w-]+: (\\d+) /"));
    for (auto it = channel.globalMatch(output); it.hasNext();)
        channels.push_back(it.next().captured(1).toInt());
    return channels;
}

// The trailing newline is trimmed so that the answer can be compared directly with a sink name.
QString pactlAnswer(const PrivatePulseServer& server, const QStringList& arguments)
{
    QString output;
    server.pactl(arguments, &output);
    return output.trimmed();
}

// The call time-out is the part the tests vary: short where a server is frozen on purpose, so that
// the time-out strikes quickly, and very long where something else has to end the call.
PulseConnection::Options optionsFor(const QString& address, int callTimeoutMs = 2000)
{
    PulseConnection::Options options;
    options.server = address;
    options.callTimeoutMs = callTimeoutMs;
    options.connectTimeoutMs = 1000;
    return options;
}

// Counts what the listeners on one object and address heard.
struct Ear {
    // The listener captures this, so an ear has to stay where it was constructed. Registration
    // happens in the body, when the counters already have their starting values.
    Ear(AudioObjects& objects, ObjectID object, const PropertyAddress& address)
        : block(makeListenerBlock([this](quint32 count, const PropertyAddress* addresses) {
              onMain = onMain && QThread::currentThread() == QCoreApplication::instance()->thread();
              // This adds the addresses in a notice, not the calls: one delivery naming two
              // addresses raises the count by two.
              heard += int(count);
              last = addresses[0];
          }))
    {
        status = objects.addPropertyListener(object, address, block);
    }

    // Runs the event loop, which is what lets queued notices arrive, until the count exceeds the
    // given one. Passing a count noted before the action means that a notice which came in before
    // the wait began still counts.
    bool hearsMore(int before)
    {
        return QTest::qWaitFor([&] { return heard > before; }, patience);
    }

    ListenerBlock block;
    Status status = status::unspecified;
    int heard = 0;
    bool onMain = true;
    PropertyAddress last;
};

// The first string is the sink name, which the devices report as their uid; the second is the
// description, which they report as their name.
std::vector<PrivatePulseServer::NullSink> twoSinks()
{
    return {{QStringLiteral("vesk_a"), QStringLiteral("Speaker A")},
        {QStringLiteral("vesk_b"), QStringLiteral("Speaker B")}};
}

// A private server with two sinks and the audio objects on a connection to it.
struct ServerAndObjects {
    // The connection is created before the server runs and only needs its address, so a test can
    // also begin without a server and start it later.
    explicit ServerAndObjects(int callTimeoutMs = 2000)
        : connection(std::make_shared<PulseConnection>(optionsFor(server.serverAddress(), callTimeoutMs))),
          objects(connection)
    {}

    // Starts the server and waits until both sinks are listed.
    bool start()
    {
        if (!server.start()) {
            // A fatal assertion cannot be used in a function that returns a value, so the reason
            // is recorded here and the caller's ASSERT_TRUE ends the test.
            ADD_FAILURE() << server.error().toStdString();
            return false;
        }
        return QTest::qWaitFor([&] { return ids(objects).size() == 2; }, patience);
    }

    // The order of these members matters. The connection's initialiser asks the server for its
    // address, the objects take the connection, and the tests unpack the struct by position.
    PrivatePulseServer server{twoSinks()};
    std::shared_ptr<PulseConnection> connection;
    PulseAudioObjects objects;
};

} // namespace

TEST(PulseAudioObjects, SinksAreDevicesWithStableIdsAndTheirProperties)
{
    ServerAndObjects setup;
    ASSERT_TRUE(setup.start());
    auto& [server, connection, objects] = setup;

    const ObjectID a = deviceNamed(objects, QStringLiteral("vesk_a"));
    const ObjectID b = deviceNamed(objects, QStringLiteral("vesk_b"));
    ASSERT_NE(a, unknownObject);
    ASSERT_NE(b, unknownObject);
    EXPECT_NE(a, b);
    EXPECT_NE(a, systemObject);
    EXPECT_EQ(ids(objects), ids(objects)) << "ids stay while the sinks exist";
    EXPECT_EQ(read<QString>(objects, a, name), QStringLiteral("Speaker A"));
    EXPECT_EQ(ids(objects, a, outputStreams).size(), 1u);
    EXPECT_TRUE(ids(objects, a, inputStreams).empty());
    // A sink offers the main volume but not the scalar one; the last check of this test relies on
    // that for its unknownProperty.
    EXPECT_FALSE(objects.hasProperty(a, scalar));
    EXPECT_TRUE(objects.hasProperty(a, volume) && objects.hasProperty(a, mute));

    quint32 size = 0;
    EXPECT_EQ(objects.propertyDataSize(systemObject, devices, size), status::ok);
    // Two ids of four bytes each.
    EXPECT_EQ(size, 8u);
    // Room for one id gives one.
    quint32 room = 4;
    PropertyData data;
    EXPECT_EQ(objects.propertyData(systemObject, devices, room, data), status::ok);
    EXPECT_EQ(room, 4u);

    struct Settable {
        ObjectID object;
        PropertyAddress address;
        bool settable;
    };
    for (const Settable& s : {Settable{systemObject, defaultOutput, true}, Settable{systemObject, devices, false},
             Settable{a, volume, true}, Settable{a, mute, true}, Settable{a, uid, false}}) {
        // Starts as the opposite of what is expected, so a call that returned ok without writing
        // its answer would fail the next check.
        bool answer = !s.settable;
        EXPECT_EQ(objects.isPropertySettable(s.object, s.address, answer), status::ok);
        EXPECT_EQ(answer, s.settable) << s.address.selector;
    }

    // The default sink is the default output, and setting it switches the server's default.
    const ObjectID current = read<quint32>(objects, systemObject, defaultOutput).value_or(unknownObject);
    EXPECT_EQ(read<QString>(objects, current, uid), pactlAnswer(server, {QStringLiteral("get-default-sink")}));
    // Picks the sink that is not the default now, so the set is a real change whichever one the
    // server chose at its start.
    const ObjectID target = current == a ? b : a;
    EXPECT_EQ(set(objects, systemObject, defaultOutput, quint32(target)), status::ok);
    // Read with no wait in between: a change made through these objects has to be visible at once,
    // before any notice from the server is processed.
    EXPECT_EQ(read<quint32>(objects, systemObject, defaultOutput), target);
    EXPECT_EQ(read<QString>(objects, target, uid), pactlAnswer(server, {QStringLiteral("get-default-sink")}));
    EXPECT_EQ(set(objects, systemObject, defaultOutput, quint32(4242)), status::badObject);
    // A refusal reads in the server's own words.
    EXPECT_EQ(objects.errorText(status::badObject), QStringLiteral("No such entity"));

    // Volume is the channel average, louder than 100 % reads as 1; a set keeps the balance.
    // Another client's change is read once its notice has come, which may be after pactl ends.
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_a"), QStringLiteral("150%")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return read<float>(objects, a, volume) == 1.0f; }, patience));
    server.pactl(
        {QStringLiteral("set-sink-volume"), QStringLiteral("vesk_a"), QStringLiteral("40%"), QStringLiteral("80%")});
    // The average of 40 % and 80 % is 0.6. The fallback of -1 is far outside the tolerance, so a
    // failed read cannot pass.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return std::abs(read<float>(objects, a, volume).value_or(-1) - 0.6f) < 1e-4f; }, patience));
    // Going from an average of 0.6 to 0.3 halves both channels: 40 % becomes 20 % and 80 % becomes
    // 40 %. Of 65536 that is about 13107 and 26214, with a little tolerance for rounding. Setting
    // both channels to 0.3 would give the same average but lose the balance.
    EXPECT_EQ(set(objects, a, volume, 0.3f), status::ok);
    const auto channels = channelVolumes(server, QStringLiteral("vesk_a"));
    ASSERT_EQ(channels.size(), 2u);
    EXPECT_NEAR(channels[0], 13107, 2);
    EXPECT_NEAR(channels[1], 26214, 2);
    EXPECT_NEAR(read<float>(objects, a, volume).value_or(-1), 0.3f, 1e-4);
    // A value above 1 is accepted, not refused, and reads back as 1.
    EXPECT_EQ(set(objects, a, volume, 2.0f), status::ok);
    EXPECT_EQ(read<float>(objects, a, volume), 1.0f);

    EXPECT_EQ(set(objects, a, mute, quint32(1)), status::ok);
    EXPECT_EQ(read<quint32>(objects, a, mute), 1u);
    EXPECT_EQ(
        pactlAnswer(server, {QStringLiteral("get-sink-mute"), QStringLiteral("vesk_a")}), QStringLiteral("Mute: yes"));

    // Three different refusals: a value of the wrong type, a property that can only be read, and a
    // property the device does not have.
    EXPECT_EQ(set(objects, a, volume, quint32(1)), status::badPropertySize);
    EXPECT_EQ(set(objects, a, uid, QStringLiteral("x")), status::illegalOperation);
    EXPECT_EQ(set(objects, a, scalar, 0.5f), status::unknownProperty);
}

TEST(PulseAudioObjects, ListenersHearOtherClientsChangeSinks)
{
    ServerAndObjects setup;
    ASSERT_TRUE(setup.start());
    auto& [server, connection, objects] = setup;
    const ObjectID a = deviceNamed(objects, QStringLiteral("vesk_a"));
    const ObjectID b = deviceNamed(objects, QStringLiteral("vesk_b"));

    // Each ear listens to one object and one address, so the counts show not only that a change
    // was heard but also that it was not reported to the wrong listener.
    Ear volumeEar(objects, a, volume);
    Ear muteEar(objects, a, mute);
    Ear otherEar(objects, b, volume);
    Ear defaultEar(objects, systemObject, defaultOutput);
    Ear devicesEar(objects, systemObject, devices);
    EXPECT_EQ(volumeEar.status, status::ok);
    EXPECT_EQ(Ear(objects, 4242, volume).status, status::badObject);

    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_a"), QStringLiteral("30%")});
    EXPECT_TRUE(volumeEar.hearsMore(0));
    EXPECT_EQ(volumeEar.last, volume);
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("vesk_a"), QStringLiteral("1")});
    EXPECT_TRUE(muteEar.hearsMore(0));
    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_b")});
    EXPECT_TRUE(defaultEar.hearsMore(0));
    EXPECT_EQ(read<quint32>(objects, systemObject, defaultOutput), b);
    EXPECT_EQ(otherEar.heard, 0) << "b itself did not change";
    // PulseAudio's change event names the sink but not what changed about it, so the backend has
    // to work out by itself which property differs.
    EXPECT_EQ(volumeEar.heard, 1) << "a mute change is not a volume change";
    EXPECT_TRUE(volumeEar.onMain && muteEar.onMain && defaultEar.onMain);

    // Sinks that come and go; a new sink never takes an id used before.
    const int module = server.addNullSink({QStringLiteral("vesk_c"), QStringLiteral("Speaker C")});
    // A negative number means that the module was not loaded; otherwise it is the index needed to
    // unload the sink again.
    ASSERT_GE(module, 0);
    EXPECT_TRUE(devicesEar.hearsMore(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ids(objects).size() == 3; }, patience));
    const ObjectID c = deviceNamed(objects, QStringLiteral("vesk_c"));
    EXPECT_TRUE(c != a && c != b && c != unknownObject);
    // Noted before the unloading, so that notices already heard for the adding do not satisfy the
    // next wait.
    const int heardBefore = devicesEar.heard;
    server.pactl({QStringLiteral("unload-module"), QString::number(module)});
    EXPECT_TRUE(devicesEar.hearsMore(heardBefore));
    // The adding may have sent a notice of its own that arrives late, so the removal is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ids(objects).size() == 2; }, patience));
    Status status = status::ok;
    // The id of a removed sink stays invalid. The same name coming back below gets a new id, so a
    // caller holding the old one cannot end up at the wrong device.
    EXPECT_FALSE(read<QString>(objects, c, uid, &status));
    EXPECT_EQ(status, status::badObject);
    server.addNullSink({QStringLiteral("vesk_c"), QStringLiteral("Speaker C")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return ids(objects).size() == 3; }, patience));
    EXPECT_NE(deviceNamed(objects, QStringLiteral("vesk_c")), c);

    // A removed listener hears nothing more.
    EXPECT_EQ(objects.removePropertyListener(a, volume, volumeEar.block), status::ok);
    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_a"), QStringLiteral("70%")});
    server.pactl({QStringLiteral("set-sink-mute"), QStringLiteral("vesk_a"), QStringLiteral("0")});
    // The mute ear has heard one change so far and now waits for the second. The volume was
    // changed before the unmuting, so once this later notice is in, a volume notice would have had
    // its chance to arrive, and the unchanged count below means something.
    EXPECT_TRUE(muteEar.hearsMore(1));
    EXPECT_EQ(volumeEar.heard, 1);
}

TEST(PulseAudioObjects, AWaitedFirstAttemptFindsTheDevicesAtOnce)
{
    PrivatePulseServer server{twoSinks()};
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    auto connection = std::make_shared<PulseConnection>(optionsFor(server.serverAddress()));
    // Blocks until the first connection attempt has ended, so the objects made afterwards can list
    // the devices without the event loop running first.
    ASSERT_TRUE(connection->waitForFirstAttempt());
    PulseAudioObjects objects(connection);
    EXPECT_EQ(ids(objects).size(), 2u) << "the first read asks the server itself";
    EXPECT_TRUE(connection->waitForFirstAttempt()) << "a later wait returns at once";
}

TEST(PulseAudioObjects, NothingWhileNoServerRunsThenTheDevicesOnceItStarts)
{
    ServerAndObjects setup;
    auto& [server, connection, objects] = setup;

    // The setup is deliberately not started: the connection exists, but there is no server at its
    // address yet.
    Ear defaultEar(objects, systemObject, defaultOutput);
    EXPECT_EQ(defaultEar.status, status::ok) << "the system object listens even without a server";
    quint32 size = 0;
    bool settable = false;
    EXPECT_EQ(objects.propertyDataSize(systemObject, devices, size), status::notRunning);
    EXPECT_EQ(objects.isPropertySettable(systemObject, defaultOutput, settable), status::notRunning);
    Status status = status::ok;
    EXPECT_FALSE(read<quint32>(objects, systemObject, defaultOutput, &status));
    EXPECT_EQ(status, status::notRunning);
    EXPECT_EQ(set(objects, systemObject, defaultOutput, quint32(2)), status::notRunning);
    EXPECT_FALSE(objects.hasProperty(systemObject, devices));

    ASSERT_TRUE(server.start()) << server.error().toStdString();
    // The server's arrival is itself announced as a change of the default output, which tells a
    // waiting listener that reading is worthwhile now.
    EXPECT_TRUE(defaultEar.hearsMore(0));
    EXPECT_EQ(ids(objects).size(), 2u);
    const std::vector<ObjectID> before = ids(objects);

    // The server goes away and comes back: silence, then new devices under new ids.
    const int heard = defaultEar.heard;
    server.stop();
    // The loss of the server is announced too, and a read after that notice fails with notRunning
    // instead of giving the last known value.
    EXPECT_TRUE(defaultEar.hearsMore(heard));
    EXPECT_FALSE(read<quint32>(objects, systemObject, defaultOutput, &status));
    EXPECT_EQ(status, status::notRunning);
    ASSERT_TRUE(server.start()) << server.error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ids(objects).size() == 2; }, patience));
    // No id from before the restart may appear again, although the sinks have the same names.
    for (ObjectID id : ids(objects))
        EXPECT_EQ(std::count(before.begin(), before.end(), id), 0);
}

TEST(PulseAudioObjects, AServerThatStopsAnsweringFailsTheCallAndIsRejoined)
{
    ServerAndObjects setup(300);
    ASSERT_TRUE(setup.start());
    auto& [server, connection, objects] = setup;

    const ObjectID a = deviceNamed(objects, QStringLiteral("vesk_a"));
    // A change always asks the server (reads are answered from its notices).
    ::kill(pid_t(server.processId()), SIGSTOP);
    // A stopped process keeps its socket open, so the connection does not break by itself; the 300
    // ms call time-out is what ends this call. That also drops the connection, which the next
    // check sees.
    EXPECT_EQ(set(objects, a, volume, 0.5f), status::notRunning);
    EXPECT_FALSE(connection->ready()) << "later calls fail at once";
    Status status = status::ok;
    EXPECT_FALSE(read<std::vector<ObjectID>>(objects, systemObject, devices, &status));
    EXPECT_EQ(status, status::notRunning);
    ::kill(pid_t(server.processId()), SIGCONT);
    // Once the server runs again the connection is restored without any call from the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ids(objects).size() == 2; }, patience));
}

TEST(PulseAudioObjects, TheDefaultOutputIsReadFromTheServersNoticesWithoutAsking)
{
    ServerAndObjects setup(300);
    ASSERT_TRUE(setup.start());
    auto& [server, connection, objects] = setup;
    const ObjectID a = deviceNamed(objects, QStringLiteral("vesk_a"));
    Ear defaultEar(objects, systemObject, defaultOutput);
    // A server that does not answer shows whether a read asks it: the call would time out and
    // drop the connection. A question of ours may still be on its way (the notice of a change
    // brings one), so this waits for a read that needed no answer and shows sink `name` (looked
    // up afresh, as a new connection names the sinks anew).
    const auto readsWithoutAsking = [&](const QString& name) {
        // The outer wait repeats the whole experiment, since one attempt may be spoilt by a
        // question still under way. A spoilt attempt drops the connection, so each round first
        // waits until it is ready again.
        return QTest::qWaitFor(
            [&] {
                if (!QTest::qWaitFor([&] { return connection->ready(); }, patience))
                    return false;
                // Looked up while the server still runs, so that freezing it affects the read of
                // the default output alone.
                const ObjectID expected = deviceNamed(objects, name);
                ::kill(pid_t(server.processId()), SIGSTOP);
                Status status = status::unspecified;
                const auto device = read<quint32>(objects, systemObject, defaultOutput, &status);
                // Noted before the server is resumed, while a dropped connection cannot have been
                // restored yet.
                const bool asked = !connection->ready();
                ::kill(pid_t(server.processId()), SIGCONT);
                return !asked && status == status::ok && device == expected;
            },
            patience);
    };

    server.pactl({QStringLiteral("set-default-sink"), QStringLiteral("vesk_b")});
    ASSERT_TRUE(defaultEar.hearsMore(0));
    EXPECT_TRUE(readsWithoutAsking(QStringLiteral("vesk_b"))) << "another client's change, from its notice";

    // Our own change reads back at once, then from its notice again.
    const int heard = defaultEar.heard;
    EXPECT_EQ(set(objects, systemObject, defaultOutput, quint32(a)), status::ok);
    EXPECT_EQ(read<quint32>(objects, systemObject, defaultOutput), a);
    // Waits for the server's notice of the change just made, so that the next check tests the
    // value taken from that notice.
    ASSERT_TRUE(defaultEar.hearsMore(heard));
    EXPECT_TRUE(readsWithoutAsking(QStringLiteral("vesk_a")));
}

TEST(PulseAudioObjects, SinksAreReadFromTheServersNoticesWithoutAsking)
{
    ServerAndObjects setup(300);
    ASSERT_TRUE(setup.start());
    auto& [server, connection, objects] = setup;
    // A server that does not answer shows whether a read asks it: the call times out and drops
    // the connection (and a new connection names the sinks afresh). A question of ours may still
    // be on its way, so this waits for a read of sink "vesk_a" that needed no answer and shows
    // `expected`.
    const auto readsWithoutAsking = [&](const auto& reading, const auto& expected) {
        return QTest::qWaitFor(
            [&] {
                if (!QTest::qWaitFor([&] { return connection->ready(); }, patience))
                    return false;
                const ObjectID a = deviceNamed(objects, QStringLiteral("vesk_a"));
                ::kill(pid_t(server.processId()), SIGSTOP);
                const auto value = reading(a);
                const bool asked = !connection->ready();
                ::kill(pid_t(server.processId()), SIGCONT);
                return !asked && value == expected;
            },
            patience);
    };

    server.pactl({QStringLiteral("set-sink-volume"), QStringLiteral("vesk_a"), QStringLiteral("30%")});
    // Compared as whole percent, because the server's integer steps do not hit 0.3 exactly. A
    // failed read becomes -100 and cannot match.
    EXPECT_TRUE(readsWithoutAsking(
        [&](ObjectID a) { return std::lround(read<float>(objects, a, volume).value_or(-1) * 100); }, 30L))
        << "another client's change, from its notice";
    EXPECT_TRUE(
        readsWithoutAsking([&](ObjectID a) { return read<QString>(objects, a, uid); }, QStringLiteral("vesk_a")));

    // Our own change reads back at once, then from the server's answer again.
    const ObjectID a = deviceNamed(objects, QStringLiteral("vesk_a"));
    EXPECT_EQ(set(objects, a, mute, quint32(1)), status::ok);
    EXPECT_EQ(read<quint32>(objects, a, mute), 1u);
    // The expected value is an optional as well, so an empty reading compares as unequal and leads
    // to another attempt.
    EXPECT_TRUE(
        readsWithoutAsking([&](ObjectID a) { return read<quint32>(objects, a, mute); }, std::optional<quint32>(1)));

    // A sink that comes and goes is listed and dropped from the notices.
    const int module = server.addNullSink({QStringLiteral("vesk_c"), QStringLiteral("Speaker C")});
    ASSERT_GE(module, 0);
    // The number of devices does not depend on vesk_a, so the id that is passed in is ignored.
    EXPECT_TRUE(readsWithoutAsking([&](ObjectID) { return ids(objects).size(); }, std::size_t(3)));
    server.pactl({QStringLiteral("unload-module"), QString::number(module)});
    EXPECT_TRUE(readsWithoutAsking([&](ObjectID) { return ids(objects).size(); }, std::size_t(2)));
}

TEST(PulseAudioObjects, AServerThatDiesMidCallEndsTheCall)
{
    // A call time-out of a minute is well beyond the 15 seconds the test waits, so a call that
    // ends in time was ended by the server's death and not by the time-out.
    ServerAndObjects setup(60000);
    ASSERT_TRUE(setup.start());
    auto& [server, connection, objects] = setup;

    const ObjectID a = deviceNamed(objects, QStringLiteral("vesk_a"));
    ::kill(pid_t(server.processId()), SIGSTOP);
    // Both flags are written by the calling thread and polled by this one, hence atomic. The
    // status is a plain variable and may be read only after join().
    std::atomic<bool> started = false;
    std::atomic<bool> finished = false;
    Status status = status::ok;
    // The call blocks, so it gets its own thread while this one kills the server. The server was
    // frozen beforehand, so it cannot answer before it dies.
    std::thread caller([&] {
        started = true;
        status = set(objects, a, mute, quint32(1));
        finished = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return started.load(); }, patience));
    ::kill(pid_t(server.processId()), SIGKILL);
    // Far sooner than the minute-long call time-out.
    EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, patience));
    caller.join();
    EXPECT_EQ(status, status::notRunning);
}

TEST(PulseAudioObjects, MissingRefusingAndSilentServersGiveNothing)
{
    const QString folder = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("sockets"));
    auto listeningSocket = [](const QString& path) {
        // Non-blocking, so that accept() in the polling below returns at once with -1 when no
        // client is waiting, instead of stalling the event loop.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        qstrncpy(address.sun_path, path.toLocal8Bit().constData(), sizeof(address.sun_path));
        EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        EXPECT_EQ(::listen(fd, 4), 0);
        return fd;
    };
    const QString missing = folder + QStringLiteral("/missing");
    const QString refusing = folder + QStringLiteral("/refusing");
    const QString silent = folder + QStringLiteral("/silent");
    ::close(listeningSocket(refusing)); // the socket file stays and nobody listens
    // This socket stays open to the end of the test. The kernel completes connections to a
    // listening socket by itself, so a client gets through although nobody speaks to it.
    const int silentFd = listeningSocket(silent);

    for (const QString& path : {missing, refusing, silent}) {
        // The first attempt ends, failed, rather than leaving a waiting caller hanging.
        auto connection = std::make_shared<PulseConnection>(optionsFor(QStringLiteral("unix:") + path, 300));
        EXPECT_FALSE(connection->waitForFirstAttempt()) << path.toStdString();
    }
    // The silent socket is left out here because it is examined separately below, together with
    // the retries.
    for (const QString& path : {missing, refusing}) {
        auto connection = std::make_shared<PulseConnection>(optionsFor(QStringLiteral("unix:") + path, 300));
        PulseAudioObjects objects(connection);
        Status status = status::ok;
        EXPECT_FALSE(read<std::vector<ObjectID>>(objects, systemObject, devices, &status)) << path.toStdString();
        EXPECT_EQ(status, status::notRunning) << path.toStdString();
    }

    // A server that takes the connection and never answers: given up on and tried again.
    auto connection = std::make_shared<PulseConnection>(optionsFor(QStringLiteral("unix:") + silent, 300));
    PulseAudioObjects objects(connection);
    Ear defaultEar(objects, systemObject, defaultOutput);
    std::vector<int> accepted;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const int fd = ::accept(silentFd, nullptr, nullptr);
            // Accepted sockets are kept open until the end, so the server side does not hang up
            // and it is left to the client to abandon the attempt.
            if (fd >= 0)
                accepted.push_back(fd);
            return accepted.size() >= 2;
        },
        patience));
    Status status = status::ok;
    EXPECT_FALSE(read<std::vector<ObjectID>>(objects, systemObject, devices, &status));
    EXPECT_EQ(status, status::notRunning);
    // No server was ever joined, so nothing changed from the listener's point of view, and failed
    // attempts must not be announced.
    EXPECT_EQ(defaultEar.heard, 0);
    for (int fd : accepted)
        ::close(fd);
    ::close(silentFd);
}
