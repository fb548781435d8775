// AudioHardware on simulated audio objects: listing, reading, writing, error texts, listeners.
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "shared/VeskError.h"
#include "tests/support/ThrownMessage.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace platform::audio;
using vesk::AudioHardware;
using vesk::AudioState;
using vesk::OutputDevice;

namespace {

using namespace platform::audio::address;
// Short names for the addresses used most in the case tables. Addresses such as mute, name,
// devices and outputStreams are used as they are, through the namespaces opened above.
constexpr const PropertyAddress& defaultOutput = defaultOutputDevice;
constexpr const PropertyAddress& uid = deviceUID;
constexpr const PropertyAddress& vmvc = virtualMainVolume;
constexpr const PropertyAddress& volm = volumeScalar;

// These four texts are compared whole with the thrown message in WritesRefuseWithTheirTexts, so
// rewording one in the program means rewording it here too.
const QString outputChanged = QStringLiteral("The output changed. Select the current device and try again.");
const QString noVolume = QStringLiteral("This output does not offer volume adjustment.");
const QString noMute = QStringLiteral("This output does not offer mute.");
const QString notSelectable = QStringLiteral("This output cannot be selected.");

// Non-finite readings that a control can hand back. They count as no reading at all, unlike 1.5 or
// -0.2, which are clamped.
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Runs the events waiting on the calling thread. Listener calls are queued rather than made at
// once, so a test that fires or causes a change sees nothing in its callback until it calls this.
void deliver()
{
    QCoreApplication::processEvents();
}

// Gives each test its own simulation with no devices and an AudioHardware working on it. Tests
// with case tables often declare a local audio that hides this one, so that scripted failures stay
// within their case.
class AudioHardwareTest : public ::testing::Test {
protected:
    // An output device with a settable virtual main volume and mute, made the default.
    ObjectID addCurrentOutput(const QString& deviceName = QStringLiteral("Speakers"))
    {
        // The uid is the name in lower case: "Speakers" gets "speakers". Two devices added with
        // the same name would therefore share a uid.
        const ObjectID device = audio.addDevice(deviceName.toLower(), deviceName);
        // Only the virtual main volume is added, not the volume scalar. The listener counts
        // further down rely on this: a device made here takes two listeners, one for volume and
        // one for mute.
        audio.setProperty(device, vmvc, 0.5f, true);
        audio.setProperty(device, mute, quint32(0), true);
        audio.setDefaultOutput(device);
        return device;
    }

    // Must stay declared before hardware: members are built in order of declaration and destroyed
    // in reverse, so the object that hardware refers to exists for as long as hardware does.
    SimulatedAudio audio;
    AudioHardware hardware{audio};
};

// Keeps the order of the list, so comparing the result checks the sorting as well as the contents.
std::vector<QString> names(const std::vector<OutputDevice>& outputs)
{
    std::vector<QString> result;
    for (const OutputDevice& d : outputs)
        result.push_back(d.name);
    return result;
}

} // namespace

// Eight devices are added and five come back. The microphone and the two devices whose uid or name
// cannot be read are left out without failing the whole call. Case is ignored, so "alpha" precedes
// "Display", and digits compare as numbers, so "Speaker 2" precedes "Speaker 10", which a plain
// character comparison would reverse.
TEST_F(AudioHardwareTest, ListsReadableOutputsByNameWithNumbersByValue)
{
    const ObjectID ten = audio.addDevice(QStringLiteral("uid-10"), QStringLiteral("Speaker 10"));
    audio.addDevice(QStringLiteral("mic"), QStringLiteral("Microphone"), 0, 1);
    const ObjectID two = audio.addDevice(QStringLiteral("uid-2"), QStringLiteral("Speaker 2"));
    const ObjectID displayA = audio.addDevice(QStringLiteral("display-a"), QStringLiteral("Display"));
    const ObjectID noUid = audio.addDevice(QStringLiteral("x"), QStringLiteral("Broken uid"));
    audio.fail(SimulatedAudio::Call::get, noUid, uid, -50);
    const ObjectID noName = audio.addDevice(QStringLiteral("y"), QStringLiteral("Broken name"));
    audio.fail(SimulatedAudio::Call::get, noName, name, -50);
    const ObjectID displayB = audio.addDevice(QStringLiteral("display-b"), QStringLiteral("Display"));
    const ObjectID lower = audio.addDevice(QStringLiteral("lower"), QStringLiteral("alpha"));

    const auto outputs = hardware.outputs();

    EXPECT_EQ(names(outputs),
        (std::vector<QString>{QStringLiteral("alpha"), QStringLiteral("Display"), QStringLiteral("Display"),
            QStringLiteral("Speaker 2"), QStringLiteral("Speaker 10")}));
    // Stops the test here on a wrong size, because the checks below index up to outputs[4] and
    // would read past the end of a shorter list.
    ASSERT_EQ(outputs.size(), 5u);
    // Equal names keep the hardware's order.
    EXPECT_EQ(outputs[1], (OutputDevice{displayA, QStringLiteral("display-a"), QStringLiteral("Display")}));
    EXPECT_EQ(outputs[2].id, displayB);
    EXPECT_EQ(outputs[0].id, lower);
    EXPECT_EQ(outputs[3].id, two);
    EXPECT_EQ(outputs[4].id, ten);
}

// A failure on the system object's device list leaves nothing to show, so 0 are listed. A failure
// on a single device drops only that device, so "Kept" remains and 1 is listed.
TEST_F(AudioHardwareTest, FailingQueriesShortenOrEmptyTheList)
{
    struct Case {
        const char* what;
        std::function<void(SimulatedAudio&, ObjectID)> script;
        std::size_t listed;
    };
    const std::vector<Case> cases = {
        {"device list size fails",
            [](SimulatedAudio& a, ObjectID) { a.fail(SimulatedAudio::Call::size, systemObject, devices, -1); }, 0},
        {"device list read fails",
            [](SimulatedAudio& a, ObjectID) { a.fail(SimulatedAudio::Call::get, systemObject, devices, -1); }, 0},
        {"stream size fails",
            [](SimulatedAudio& a, ObjectID d) { a.fail(SimulatedAudio::Call::size, d, outputStreams, -1); }, 1},
        {"stream read fails",
            [](SimulatedAudio& a, ObjectID d) { a.fail(SimulatedAudio::Call::get, d, outputStreams, -1); }, 1},
        {"no stream property", [](SimulatedAudio& a, ObjectID d) { a.removeProperty(d, outputStreams); }, 1},
        {"name is no string", [](SimulatedAudio& a, ObjectID d) { a.setProperty(d, name, QString()); }, 1},
        {"uid has another type", [](SimulatedAudio& a, ObjectID d) { a.setProperty(d, uid, quint32(7)); }, 1},
    };
    for (const Case& c : cases) {
        // A fresh simulation for each case, hiding the fixture's, so a failure scripted in one
        // case cannot reach the next.
        SimulatedAudio audio;
        audio.addDevice(QStringLiteral("kept"), QStringLiteral("Kept"));
        const ObjectID device = audio.addDevice(QStringLiteral("other"), QStringLiteral("Other"));
        c.script(audio, device);
        EXPECT_EQ(AudioHardware(audio).outputs().size(), c.listed) << c.what;
    }
    // Here hardware is the fixture's again, and its simulation never had a device added.
    EXPECT_TRUE(hardware.outputs().empty()) << "no devices at all";
}

TEST_F(AudioHardwareTest, VolumeComesFromTheFirstFiniteControlClamped)
{
    struct Case {
        const char* what;
        std::optional<float> vmvc;
        std::optional<float> volm;
        // Compared exactly, without a tolerance. That works because 0.25, 0.375 and 0.75 have the
        // same value as float and as double; a figure such as 0.6 would need its float form
        // widened, as the mute test does.
        std::optional<double> volume;
        // The one control that is created settable; the other is created read-only. With 0.25 on
        // vmvc, 0.75 on volm and only volm settable, the volume is 0.25 and adjustable is false:
        // the flag must belong to the control that supplied the value.
        PropertyAddress settableControl;
        bool adjustable;
    };
    const std::vector<Case> cases = {
        {"virtual main volume", 0.25f, std::nullopt, 0.25, vmvc, true},
        {"virtual main volume wins", 0.25f, 0.75f, 0.25, vmvc, true},
        {"volume scalar alone", std::nullopt, 0.75f, 0.75, volm, true},
        {"settable flag of the control found", 0.25f, 0.75f, 0.25, volm, false},
        {"not-a-number tries the next", notANumber, 0.375f, 0.375, volm, true},
        {"infinite and nothing left", infinity, std::nullopt, std::nullopt, vmvc, false},
        {"louder than full", 1.5f, std::nullopt, 1.0, vmvc, true},
        {"negative", std::nullopt, -0.2f, 0.0, volm, true},
        {"no control", std::nullopt, std::nullopt, std::nullopt, vmvc, false},
    };
    for (const Case& c : cases) {
        SimulatedAudio audio;
        const ObjectID device = audio.addDevice(QStringLiteral("d"), QStringLiteral("D"));
        if (c.vmvc)
            audio.setProperty(device, vmvc, *c.vmvc, c.settableControl == vmvc);
        if (c.volm)
            audio.setProperty(device, volm, *c.volm, c.settableControl == volm);
        audio.setDefaultOutput(device);
        // The list passed in is empty on purpose. The current device and its volume are read
        // without it.
        const AudioState state = AudioHardware(audio).readState({});
        EXPECT_EQ(state.current, device) << c.what;
        EXPECT_EQ(state.volume, c.volume) << c.what;
        EXPECT_EQ(state.adjustable, c.adjustable) << c.what;
    }
}

// The volume scalar exists here only on elements 1 and 2, not at the address volm names. The two
// are not combined into one figure, so the volume is absent and setting it throws, while mute
// still works.
TEST_F(AudioHardwareTest, PerChannelVolumesAloneGiveNoVolume)
{
    const ObjectID device = audio.addDevice(QStringLiteral("d"), QStringLiteral("D"));
    audio.setProperty(device, PropertyAddress{selector::volumeScalar, scope::output, 1}, 0.5f, true);
    audio.setProperty(device, PropertyAddress{selector::volumeScalar, scope::output, 2}, 0.5f, true);
    audio.setProperty(device, mute, quint32(0), true);
    audio.setDefaultOutput(device);

    const AudioState state = hardware.readState({});
    EXPECT_FALSE(state.volume);
    EXPECT_FALSE(state.adjustable);
    // The optional has to hold false. An absent mute would not compare equal to false, so this
    // also proves that the property was read.
    EXPECT_EQ(state.muted, false);
    EXPECT_THROW(hardware.setVolume(0.5, device), vesk::VeskError);
}

// Mute does not depend on volume, and its value does not depend on whether it can be changed. When
// the settable query fails, muted is still true for a stored 1, but muteAdjustable falls back to
// false.
TEST_F(AudioHardwareTest, MuteIsReadWithOrWithoutAVolume)
{
    struct Case {
        const char* what;
        std::optional<quint32> mute;
        bool settable;
        bool settableFails;
        std::optional<bool> muted;
        bool muteAdjustable;
    };
    const std::vector<Case> cases = {
        {"no mute property", std::nullopt, true, false, std::nullopt, false},
        {"any non-zero is muted", 3u, true, false, true, true},
        {"not settable", 0u, false, false, false, false},
        {"settable query fails", 1u, true, true, true, false},
    };
    for (const Case& c : cases) {
        SimulatedAudio audio;
        const ObjectID device = audio.addDevice(QStringLiteral("d"), QStringLiteral("D"));
        audio.setProperty(device, vmvc, 0.6f, true);
        if (c.mute)
            audio.setProperty(device, mute, *c.mute, c.settable);
        if (c.settableFails)
            audio.fail(SimulatedAudio::Call::settable, device, mute, -1);
        audio.setDefaultOutput(device);
        const AudioState state = AudioHardware(audio).readState({});
        EXPECT_EQ(state.muted, c.muted) << c.what;
        EXPECT_EQ(state.muteAdjustable, c.muteAdjustable) << c.what;
        // Widening 0.6f to double does not give the double 0.6, so the expected value takes the
        // same route from float. Comparing with a plain 0.6 would fail.
        EXPECT_EQ(state.volume, std::optional<double>(double(0.6f))) << c.what;
    }
}

// With no current device, the state carries only the caller's list and canSwitch. Volume and mute
// stay absent even though the listed device has both.
TEST_F(AudioHardwareTest, WithoutADefaultOutputOnlySwitchingIsReported)
{
    const ObjectID device = addCurrentOutput();
    // Read once while everything still works, then handed to each readState call, so the cases
    // differ only in the default output.
    const auto outputs = hardware.outputs();
    struct Case {
        const char* what;
        std::function<void(SimulatedAudio&)> script;
        bool canSwitch;
    };
    const std::vector<Case> cases = {
        {"default output is 0", [](SimulatedAudio& a) { a.setDefaultOutput(unknownObject); }, true},
        {"default output unreadable",
            [](SimulatedAudio& a) { a.fail(SimulatedAudio::Call::get, systemObject, defaultOutput, -1); }, true},
        {"and not settable",
            [](SimulatedAudio& a) {
                a.setDefaultOutput(unknownObject);
                a.setSettable(systemObject, defaultOutput, false);
            },
            false},
    };
    for (const Case& c : cases) {
        // The cases share the fixture's simulation, so failures, the settable flag and the default
        // are put back before each script. Without this the second case would start with the
        // default at 0 left by the first.
        audio.clearFailures();
        audio.setSettable(systemObject, defaultOutput, true);
        audio.setDefaultOutput(device);
        c.script(audio);
        // Starts from an empty state and fills in two fields. Comparing whole states then also
        // proves that current, volume and mute were left unset.
        AudioState expected;
        expected.outputs = outputs;
        expected.canSwitch = c.canSwitch;
        const AudioState state = hardware.readState(outputs);
        EXPECT_EQ(state, expected) << c.what;
        EXPECT_FALSE(state.device()) << c.what;
    }

    // The last case left the default at 0 and not settable, so the same reset is needed before the
    // normal readings below.
    audio.clearFailures();
    audio.setSettable(systemObject, defaultOutput, true);
    audio.setDefaultOutput(device);
    EXPECT_EQ(hardware.readState(outputs).device(), outputs.front());
    // A current device that is not in the list held by the caller.
    EXPECT_FALSE(hardware.readState({}).device());
    // The id comes from the hardware, so it is known even when device() finds no entry for it in
    // the list.
    EXPECT_EQ(hardware.readState({}).current, device);
}

// Pins the default values of AudioState. The expected states in
// WithoutADefaultOutputOnlySwitchingIsReported build on them.
TEST_F(AudioHardwareTest, TheEmptyStateHasNothing)
{
    const AudioState state;
    EXPECT_TRUE(state.outputs.empty());
    EXPECT_FALSE(state.current || state.volume || state.muted || state.device());
    EXPECT_FALSE(state.adjustable || state.muteAdjustable || state.canSwitch);
}

// Out-of-range fractions are clamped and written, not refused: 1.7 is written as 1.0 and -0.5 as
// 0.0. The value goes to the same control that reading would choose.
TEST_F(AudioHardwareTest, SetVolumeClampsAndWritesTheControlFound)
{
    const ObjectID device = addCurrentOutput();
    hardware.setVolume(1.7, device);
    hardware.setVolume(-0.5, device);
    hardware.setVolume(0.3, device);

    const ObjectID scalarOnly = audio.addDevice(QStringLiteral("s"), QStringLiteral("Scalar"));
    audio.setProperty(scalarOnly, volm, 0.1f, true);
    // Settable but not a number, so it is passed over and 0.8 goes to the volume scalar, just as a
    // reading would skip it.
    audio.setProperty(scalarOnly, vmvc, notANumber, true);
    // Needed before the call below, since setVolume refuses a device that is not the current
    // default.
    audio.setDefaultOutput(scalarOnly);
    hardware.setVolume(0.8, scalarOnly);

    EXPECT_EQ(audio.writes(),
        (std::vector<SimulatedAudio::Write>{
            {device, vmvc, 1.0f}, {device, vmvc, 0.0f}, {device, vmvc, 0.3f}, {scalarOnly, volm, 0.8f}}));
}

// Each case spoils one thing on a working device, then checks the message and that no write was
// recorded. A set that the sound server itself refuses leaves no record either.
TEST_F(AudioHardwareTest, WritesRefuseWithTheirTexts)
{
    struct Case {
        const char* what;
        std::function<void(SimulatedAudio&, ObjectID)> script;
        std::function<void(AudioHardware&, ObjectID)> call;
        QString message;
    };
    // Builds a call with its fraction fixed, so the table can vary it. A non-finite fraction is
    // refused with noVolume, whereas a finite one beyond the range is clamped.
    auto setVolume = [](double fraction) {
        return [fraction](AudioHardware& h, ObjectID d) { h.setVolume(fraction, d); };
    };
    auto setMute = [](AudioHardware& h, ObjectID d) { h.setMute(true, d); };
    auto select = [](AudioHardware& h, ObjectID d) { h.select(d); };
    auto nothing = [](SimulatedAudio&, ObjectID) {};
    // Adds a second device and makes it the default, so the id passed to the call is still a real
    // device but no longer the current one.
    auto otherDefault = [](SimulatedAudio& a, ObjectID) {
        a.setDefaultOutput(a.addDevice(QStringLiteral("o"), QStringLiteral("Other")));
    };
    auto unreadableDefault = [](SimulatedAudio& a, ObjectID) {
        a.fail(SimulatedAudio::Call::get, systemObject, defaultOutput, -1);
    };
    const std::vector<Case> cases = {
        {"volume: device 0", nothing, [](AudioHardware& h, ObjectID) { h.setVolume(0.5, unknownObject); },
            outputChanged},
        {"volume: no longer the default", otherDefault, setVolume(0.5), outputChanged},
        {"volume: default unreadable", unreadableDefault, setVolume(0.5), outputChanged},
        {"volume: not a number", nothing, setVolume(std::nan("")), noVolume},
        {"volume: infinite", nothing, setVolume(HUGE_VAL), noVolume},
        {"volume: no control", [](SimulatedAudio& a, ObjectID d) { a.removeProperty(d, vmvc); }, setVolume(0.5),
            noVolume},
        {"volume: not settable", [](SimulatedAudio& a, ObjectID d) { a.setSettable(d, vmvc, false); }, setVolume(0.5),
            noVolume},
        {"volume: settable query fails",
            [](SimulatedAudio& a, ObjectID d) { a.fail(SimulatedAudio::Call::settable, d, vmvc, -1); }, setVolume(0.5),
            noVolume},
        {"volume: refused", [](SimulatedAudio& a, ObjectID d) { a.fail(SimulatedAudio::Call::set, d, vmvc, -50); },
            setVolume(0.5), QStringLiteral("The sound server refused the change: Unspecified error.")},
        {"mute: no longer the default", otherDefault, setMute, outputChanged},
        {"mute: device 0", nothing, [](AudioHardware& h, ObjectID) { h.setMute(false, unknownObject); }, outputChanged},
        {"mute: not settable", [](SimulatedAudio& a, ObjectID d) { a.setSettable(d, mute, false); }, setMute, noMute},
        {"mute: no property", [](SimulatedAudio& a, ObjectID d) { a.removeProperty(d, mute); }, setMute, noMute},
        {"mute: refused",
            [](SimulatedAudio& a, ObjectID d) { a.fail(SimulatedAudio::Call::set, d, mute, status::illegalOperation); },
            setMute, QStringLiteral("The sound server refused the change: Invalid argument.")},
        {"select: not listed", [](SimulatedAudio& a, ObjectID d) { a.removeDevice(d); }, select, notSelectable},
        {"select: unknown id", nothing, [](AudioHardware& h, ObjectID) { h.select(ObjectID(999)); }, notSelectable},
        {"select: default not settable",
            [](SimulatedAudio& a, ObjectID) { a.setSettable(systemObject, defaultOutput, false); }, select,
            notSelectable},
        {"select: settable query fails",
            [](SimulatedAudio& a, ObjectID) {
                // A settable query that fails counts as not settable, so select gives the same
                // text as for an output that cannot be chosen.
                a.fail(SimulatedAudio::Call::settable, systemObject, defaultOutput, -1);
            },
            select, notSelectable},
        {"select: refused",
            [](SimulatedAudio& a, ObjectID) { a.fail(SimulatedAudio::Call::set, systemObject, defaultOutput, -10851); },
            select, QStringLiteral("The sound server refused the change: Unspecified error.")},
    };
    for (const Case& c : cases) {
        SimulatedAudio audio;
        const ObjectID device = audio.addDevice(QStringLiteral("d"), QStringLiteral("D"));
        audio.setProperty(device, vmvc, 0.5f, true);
        audio.setProperty(device, mute, quint32(0), true);
        audio.setDefaultOutput(device);
        c.script(audio, device);
        AudioHardware hardware(audio);
        EXPECT_EQ(vesk::test::thrownMessage([&] { c.call(hardware, device); }), c.message) << c.what;
        EXPECT_TRUE(audio.writes().empty()) << c.what;
    }
}

// Mute is written as 1 or 0 on the device, while select writes the device's id to the system
// object. The simulation applies the writes, so the state read afterwards names the new output.
TEST_F(AudioHardwareTest, MuteAndSelectWriteTheirValues)
{
    const ObjectID device = addCurrentOutput();
    const ObjectID other = audio.addDevice(QStringLiteral("o"), QStringLiteral("Other"));
    hardware.setMute(true, device);
    hardware.setMute(false, device);
    hardware.select(other);

    EXPECT_EQ(audio.writes(),
        (std::vector<SimulatedAudio::Write>{
            {device, mute, quint32(1)}, {device, mute, quint32(0)}, {systemObject, defaultOutput, quint32(other)}}));
    EXPECT_EQ(hardware.readState(hardware.outputs()).device()->name, QStringLiteral("Other"));
}

TEST_F(AudioHardwareTest, DefaultOutputListenerHearsSwitchesOnTheMainThread)
{
    const ObjectID device = addCurrentOutput();
    const ObjectID other = audio.addDevice(QStringLiteral("o"), QStringLiteral("Other"));
    std::vector<PropertyAddress> heard;
    // The addresses arrive as a pointer and a count, so they are copied into heard to be compared
    // after the callback has returned.
    hardware.observeDefaultOutput([&](quint32 count, const PropertyAddress* addresses, const PropertyData*) {
        EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
        heard.insert(heard.end(), addresses, addresses + count);
    });

    hardware.select(other);
    EXPECT_TRUE(heard.empty()) << "delivered later, from the event loop";
    deliver();
    EXPECT_EQ(heard, std::vector<PropertyAddress>{defaultOutput});

    // Of the two selects before the next delivery only the second changes the default, so heard
    // grows from one entry to two, not three.
    hardware.select(other); // no change, nothing to hear
    hardware.select(device);
    deliver();
    EXPECT_EQ(heard, (std::vector<PropertyAddress>{defaultOutput, defaultOutput}));
}

// Covers the life of the per-device listeners: they are added only for properties the device has,
// replaced when added again, kept apart by device, and removed without touching other listeners.
TEST_F(AudioHardwareTest, OutputListenersFollowTheDeviceAndAreRemovedByIdentity)
{
    const ObjectID a = addCurrentOutput(QStringLiteral("A"));
    const ObjectID b = audio.addDevice(QStringLiteral("b"), QStringLiteral("B"));
    audio.setProperty(b, vmvc, 0.5f, true);
    audio.setProperty(b, volm, 0.5f, true);
    audio.setProperty(b, mute, quint32(0), true);

    // Someone else's listener on the same address, which must survive.
    int foreignCalls = 0;
    const ListenerBlock foreign = makeListenerBlock([&](quint32, const PropertyAddress*) { ++foreignCalls; });
    audio.addPropertyListener(a, vmvc, foreign);

    std::map<ObjectID, std::vector<PropertyAddress>> heard;
    // Captures the device by value and heard by reference, so each callback files what it hears
    // under its own device. An event sent to the wrong listener would show up under the wrong key.
    auto listenerFor = [&](ObjectID device) {
        return [&heard, device](quint32 count, const PropertyAddress* addresses, const PropertyData*) {
            heard[device].insert(heard[device].end(), addresses, addresses + count);
        };
    };
    hardware.observeOutput(a, true, listenerFor(a));
    hardware.observeOutput(a, true, listenerFor(a)); // again: replaces, does not pile up
    hardware.observeOutput(b, true, listenerFor(b));
    // One of the two is the foreign block and the other is AudioHardware's. Had the second
    // observeOutput call piled up, this would be 3.
    EXPECT_EQ(audio.listenerCount(a, vmvc), 2u);
    EXPECT_EQ(audio.listenerCount(a, volm), 0u) << "a has no volume scalar";
    EXPECT_EQ(audio.listenerCount(a, mute), 1u);
    EXPECT_EQ(audio.listenerCount(b, volm), 1u);

    // One event with two addresses. Both reach the listener in order, while the foreign block
    // hears only vmvc and so is called once.
    audio.fire(a, {vmvc, mute});
    audio.fire(b, {volm});
    deliver();
    EXPECT_EQ(heard[a], (std::vector<PropertyAddress>{vmvc, mute}));
    EXPECT_EQ(heard[b], std::vector<PropertyAddress>{volm});
    EXPECT_EQ(foreignCalls, 1);

    // A change already on its way is not delivered once the listener is removed.
    audio.fire(a, {mute});
    // The callable passed here is a new one, not the one registered, yet the registered listeners
    // go. Removal therefore does not depend on the caller keeping the original callable.
    hardware.observeOutput(a, false, listenerFor(a));
    deliver();
    EXPECT_EQ(heard[a].size(), 2u);
    EXPECT_EQ(audio.listenerCount(a, vmvc), 1u) << "only the foreign block is left";
    EXPECT_EQ(audio.listenerCount(a, mute), 0u);

    // After a's listeners are gone, only the foreign block hears this, taking its count from 1 to
    // 2. Device b is still observed, although it was never the default output.
    audio.fire(a, {vmvc});
    audio.fire(b, {mute});
    deliver();
    EXPECT_EQ(heard[a].size(), 2u);
    EXPECT_EQ(foreignCalls, 2);
    EXPECT_EQ(heard[b], (std::vector<PropertyAddress>{volm, mute}));
}

// Stopping must also work after the device has gone; otherwise its two listeners, for volume and
// mute, would stay registered.
TEST_F(AudioHardwareTest, ListenersOfAVanishedDeviceAreStillRemoved)
{
    const ObjectID device = addCurrentOutput();
    hardware.observeOutput(device, true, [](quint32, const PropertyAddress*, const PropertyData*) {});
    ASSERT_EQ(audio.listenerCount(), 2u);
    audio.removeDevice(device);

    hardware.observeOutput(device, false, [](quint32, const PropertyAddress*, const PropertyData*) {});
    EXPECT_EQ(audio.listenerCount(), 0u);
}
