// The desktop player's drawing: a full repaint of each layout through its window's view at scale
// 1.2, with a playing track whose cover is 768 pixels square. The median of 300 repaints per
// layout; the target is 4 ms. Then, Mini and Sleeve side by side, the frame a playing track repaints
// many times a second: the signal's bars alone, through the window's view (median of 600 frames;
// goal: Sleeve at most Mini's cost). Everything runs on simulated backends and the offscreen platform.
#include "bench/OffscreenApplication.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "app/music/MusicSignalView.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/audio/SimulatedAudio.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/network/SimulatedNetwork.h"
#include "platform/performance/SimulatedPerformance.h"
#include "platform/players/SimulatedPlayers.h"
#include "platform/power/SimulatedPower.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/volumes/SimulatedVolumes.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/windows/SimulatedWindows.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/TestEnvironment.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

using namespace vesk;
using Key = DesktopMusicStore::Key;

// Each benchmark calls this before it builds a Desk, because Qt widgets may only be created once a
// QApplication exists.
QApplication& application()
{
    return bench::offscreenApplication("DesktopPlayerBench");
}

// A 768-pixel cover as the cover routine leaves it: a JPEG of at most 131,072 bytes.
QByteArray cover()
{
    QImage image(768, 768, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient fill(0, 0, 768, 768);
    fill.setColorAt(0, QColor(200, 60, 40));
    fill.setColorAt(1, QColor(30, 60, 160));
    painter.fillRect(image.rect(), fill);
    painter.setPen(QPen(Qt::white, 9));
    // The radii run 0, 24, 48 and so on up to 360 around the centre. With the 9-pixel pen the
    // outermost ring ends 364.5 pixels out, inside the 384 pixels to the edge.
    for (int i = 0; i < 768; i += 48)
        painter.drawEllipse(QPoint(384, 384), i / 2, i / 2);
    painter.end();
    // Tries qualities 84, 76, 68 and so on down to 12 and returns the first result that fits,
    // which is the best quality of those steps within the limit.
    for (int quality = 84; quality > 10; quality -= 8) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
        if (bytes.size() <= 131072)
            return bytes;
    }
    // Reached when even quality 12 is over the limit; the track then gets empty artwork.
    return {};
}

// The simulated program around one desktop player. Members are destroyed from the bottom up, so
// the player goes before the model, and the model before the store, clock and backends it was
// handed by reference. Keep anything new above whatever is built from it.
struct Desk {
    test::TestEnvironment home;
    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::audio::SimulatedAudio audio;
    // Built from audio by its initialiser, so audio has to stay declared above it.
    AudioHardware hardware{audio};
    platform::power::SimulatedPower power;
    platform::performance::SimulatedPerformance performance;
    platform::network::SimulatedNetwork network;
    platform::volumes::SimulatedVolumes volumes;
    platform::widgets::SimulatedWidgetCenter widgets;
    platform::players::SimulatedPlayers players;
    platform::workspace::SimulatedWorkspace applications;
    std::unique_ptr<DesktopMusicStore> store;
    std::unique_ptr<platform::screens::SimulatedScreens> screens;
    platform::windows::SimulatedWindows windows;
    std::unique_ptr<VeskModel> model;
    std::unique_ptr<DesktopMusicController> player;

    Desk()
    {
        defaults = platform::defaults::Defaults::isolated(home.home() + QStringLiteral("/defaults"));
        store = std::make_unique<DesktopMusicStore>(VeskSnapshot::file());
        screens = std::make_unique<platform::screens::SimulatedScreens>(*defaults);
        // Both values are stored before the model and the player are constructed, so they are in
        // place from the player's first read, whenever that comes.
        store->write(true, Key::enabled);
        store->write(1.2, Key::scale);
        model = std::make_unique<VeskModel>(
            VeskModel::Platform{clock, executor, *defaults, hardware, power, performance, network, volumes, widgets,
                *store, VeskSnapshot::groupID(), true, nullptr, nullptr, nullptr, &players, &applications});
        player = std::make_unique<DesktopMusicController>(DesktopMusicController::Platform{
            *store, clock, *defaults, *screens, &windows, nullptr, true, [] {}, QStringLiteral("1"), QString(), 1});
        // The player is installed on the model before the track is handed over below, so the
        // update arrives at a player that is already attached.
        player->install(*model);
        NowPlaying playing;
        playing.title = QStringLiteral("A Song Whose Title Runs Long Enough to Wrap");
        playing.artist = QStringLiteral("Artist");
        playing.album = QStringLiteral("Album");
        playing.isPlaying = true;
        playing.duration = 200;
        playing.elapsed = 30;
        // Ties the position, 30 of 200, to the manual clock's present reading. The benchmarks
        // never advance that clock while they sample.
        playing.sampledAt = clock.continuous();
        playing.artwork = cover();
        model->services().updateMusic(MusicAccess::connected, playing, false);
    }
};

// Takes 300 samples inside a single benchmark iteration. The library's own time therefore covers
// the whole batch with its clearing and sorting, and the cost of one repaint is in the counters.
void BM_FullRepaintAtScale(benchmark::State& state)
{
    application();
    Desk desk;
    const auto layout = static_cast<DesktopMusicLayout>(state.range(0));
    desk.player->setLayout(layout);
    // Delivers the events the layout change may have posted, so that the panel's size is read
    // after them and they don't fall into the first sample.
    QCoreApplication::processEvents();
    auto* view = desk.player->panel()->findChild<QGraphicsView*>(QStringLiteral("desktop-music-player"));
    QImage frame(desk.player->panel()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < 300; ++i) {
            // Rendering draws over what the image already holds, so each sample starts from a
            // cleared frame. The clearing stays outside the timer.
            frame.fill(Qt::transparent);
            QElapsedTimer timer;
            timer.start();
            // Paints the viewport straight into the image before returning, so the panel need not
            // be shown here.
            view->viewport()->render(&frame);
            times.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        std::sort(times.begin(), times.end());
        // With 300 sorted samples these are the entries at index 150 and, for the 90th percentile,
        // index 270.
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p90_ms"] = times[times.size() * 9 / 10];
    }
    state.SetLabel(rawValue(layout).data());
}
BENCHMARK(BM_FullRepaintAtScale)
    ->Arg(int(DesktopMusicLayout::vertical))
    ->Arg(int(DesktopMusicLayout::horizontal))
    ->Arg(int(DesktopMusicLayout::sleeve))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_SignalFrame(benchmark::State& state)
{
    application();
    Desk desk;
    const auto layout = static_cast<DesktopMusicLayout>(state.range(0));
    desk.player->setLayout(layout);
    // Needed here, unlike in the full repaint: QWidget::repaint does nothing on a hidden widget,
    // and the loop would time empty calls.
    desk.player->panel()->show();
    QCoreApplication::processEvents();
    auto* view = desk.player->panel()->findChild<QGraphicsView*>(QStringLiteral("desktop-music-player"));
    // The trailing underscore keeps the name clear of Qt's signals macro.
    const auto signals_ = desk.player->panel()->content().findChildren<MusicSignalView*>();
    if (!view || signals_.isEmpty()) {
        state.SkipWithError("the layout shows no signal");
        return;
    }
    // The bars' rectangle as the view's viewport holds it.
    const QWidget* bars = signals_.front();
    // The first signal's rectangle in the content's coordinates, which the next step takes as
    // scene coordinates.
    const QRectF inContent(bars->mapTo(&desk.player->panel()->content(), QPoint(0, 0)), QSizeF(bars->size()));
    // Applies the view's transform and adds a pixel on each side, so rounding to whole pixels
    // can't cut off an edge. For example, a 20 by 10 signal at the origin under a scale of 1.2 has
    // its far corner at 24, 12, which gives a rectangle of 25 by 13 pixels and then 27 by 15.
    const QRect frame = view->mapFromScene(inContent).boundingRect().adjusted(-1, -1, 1, 1);
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < 600; ++i) {
            QElapsedTimer timer;
            timer.start();
            // Paints before it returns, where update() would only queue a paint event and leave
            // the drawing outside the timer.
            view->viewport()->repaint(frame);
            // In microseconds, whereas the full repaint above records milliseconds.
            times.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
        std::sort(times.begin(), times.end());
        state.counters["median_us"] = times[times.size() / 2];
        // The painted area, so that the times of two layouts can be read against the number of
        // pixels each repaints.
        state.counters["frame_px"] = double(frame.width() * frame.height());
    }
    state.SetLabel(rawValue(layout).data());
}
BENCHMARK(BM_SignalFrame)
    ->Arg(int(DesktopMusicLayout::vertical))
    ->Arg(int(DesktopMusicLayout::sleeve))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
