#pragma once

// The central model on simulated backends, the manual clock, the queued executor, an isolated
// defaults domain and the test's own App Group container.
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/power/SimulatedPower.h"
#include "platform/power/SimulatedPowerAssertions.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "shared/AtomicFile.h"
#include "shared/VeskSnapshot.h"

#include "tests/support/ExpectedWarnings.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vesk::test {

class ModelFixture : public ::testing::Test {
protected:
    using Widgets = platform::widgets::SimulatedWidgetCenter;

    // Windows a fixture let go with deleteLater (the bar's, once switched off) go while the clock
    // and the backends they hold still live, not in a later test's loop.
    ~ModelFixture() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    VeskModel& make(bool isPlayer = false, std::optional<QString> groupID = VeskSnapshot::groupID())
    {
        model.reset();
        VeskModel::Platform backends{clock, executor, *defaults, hardware, power, performance, network, volumes,
            widgets, store, std::move(groupID), isPlayer};
        // The home Trash alone: a test never empties the machine's volumes.
        const auto& environment = TestEnvironment::current();
        backends.trash = platform::files::HomeTrash(
            environment.dataHome() + QStringLiteral("/Trash"), environment.home() + QStringLiteral("/no-mounts"));
        backends.assertions = &assertions;
        model = std::make_unique<VeskModel>(std::move(backends));
        return *model;
    }

    // Runs what the simulated backends deliver through the event loop, the posted tasks and the
    // queued off-main work, until nothing is left.
    void settle()
    {
        do
            QCoreApplication::processEvents();
        while (executor.drain() > 0);
    }

    // Moves the clocks and lets everything that became due run.
    void advance(double seconds)
    {
        clock.advance(seconds);
        settle();
    }

    // An output with a settable volume and mute; made the default unless told otherwise.
    platform::audio::ObjectID addOutput(const QString& name, float level = 0.5f, bool current = true)
    {
        using namespace platform::audio::address;
        const auto device = audio.addDevice(name.toLower().replace(QLatin1Char(' '), QLatin1Char('-')), name);
        audio.setProperty(device, virtualMainVolume, level, true);
        audio.setProperty(device, mute, quint32(0), true);
        if (current)
            switchDefault(device);
        return device;
    }

    // Makes the device the default output as the system would, telling the listeners.
    void switchDefault(platform::audio::ObjectID device)
    {
        audio.setDefaultOutput(device);
        audio.fire(platform::audio::systemObject, {platform::audio::address::defaultOutputDevice});
    }

    // The sound writes the hardware received, as volumes.
    std::vector<float> volumeWrites() const
    {
        std::vector<float> out;
        for (const auto& write : audio.writes()) {
            if (write.address == platform::audio::address::virtualMainVolume)
                out.push_back(std::get<float>(write.data));
        }
        return out;
    }

    // A new folder in the test's home holding `files` small files.
    static QUrl folderWith(const QString& name, int files)
    {
        const QString folder = TestEnvironment::current().makeFolder(name);
        for (int i = 0; i < files; ++i)
            AtomicFile::write(folder + QStringLiteral("/f%1.txt").arg(i), "12345");
        return QUrl::fromLocalFile(folder);
    }

    // Opens the dashboard and runs the loop's first full refresh.
    void startLoop()
    {
        model->setDashboardActive(true);
        settle();
    }

    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::audio::SimulatedAudio audio;
    AudioHardware hardware{audio};
    platform::power::SimulatedPower power;
    platform::power::SimulatedPowerAssertions assertions;
    platform::performance::SimulatedPerformance performance;
    platform::network::SimulatedNetwork network;
    platform::volumes::SimulatedVolumes volumes;
    Widgets widgets;
    DesktopMusicStore store{VeskSnapshot::file()};
    std::unique_ptr<VeskModel> model;
};

} // namespace vesk::test
