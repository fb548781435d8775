// The GStreamer camera: the capture pipeline on videotestsrc, the machine's own device monitor
// (this machine has no camera), and the format chosen from a device's caps.
#include "platform/camera/linux/GstCamera.h"

#include "app/tools/camera/CameraMirror.h"
#include "app/tools/camera/CameraMirrorView.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/windows/SimulatedWindows.h"

#include "tests/support/TestEnvironment.h"

#include <QSignalSpy>
#include <QTest>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::camera::CaptureFormat;
using platform::camera::Failure;
using platform::camera::GstCamera;

// Milliseconds. The waits end as soon as their condition holds, so a high limit costs time only
// when a test fails.
constexpr int patience = 20000;

// The SMPTE pattern's first bar (white, or 75 % grey as some conversions give it) and its last (blue).
bool light(QColor c)
{
    // Every channel must be bright and all of them close together: 75 % grey is about 191 in each
    // and passes, while yellow fails on its low blue.
    return c.red() > 180 && c.green() > 180 && c.blue() > 180
        && std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 24;
}

bool blue(QColor c)
{
    // The limit of 180 lets a 75 % blue through as well, at about 191.
    return c.blue() > 180 && c.red() < 48 && c.green() < 48;
}

// Caps and samples are made before any camera starts GStreamer.
class CameraGst : public ::testing::Test {
protected:
    // Runs once, before the suite's first test. Initialising GStreamer again later does no harm,
    // so a camera may still do it itself.
    static void SetUpTestSuite() { ASSERT_TRUE(gst_init_check(nullptr, nullptr, nullptr)); }
};

// The same pipeline as a camera's: the format chosen from what the source offers, JPEG decoded.
TEST_F(CameraGst, TheTestSourceReachesTheViewMirrored)
{
    struct Case {
        const char* name;
        const char* source;
        const char* offers;
    };
    // In the raw case 1920 × 1200 is over the size limit, which leaves 640 × 400. In the JPEG case
    // the source hands out encoded pictures, so a frame arrives only if the pipeline decodes them.
    for (const Case& c : {
             Case{"raw", "videotestsrc pattern=smpte is-live=true",
                 "video/x-raw,width=1920,height=1200,framerate=30/1;video/x-raw,width=640,height=400,framerate=30/1"},
             Case{"jpeg", "videotestsrc pattern=smpte is-live=true ! jpegenc",
                 "image/jpeg,width=640,height=400,framerate=30/1"},
         }) {
        SCOPED_TRACE(c.name);
        GstCamera camera(QString::fromLatin1(c.source), QString::fromLatin1(c.offers));
        const auto device = camera.defaultDevice();
        ASSERT_TRUE(device);
        auto session = camera.session(*device);
        ASSERT_NE(session, nullptr);
        QSignalSpy frames(session.get(), &platform::camera::Session::frameChanged);
        EXPECT_EQ(session->start(), std::nullopt);
        // Frames are announced through the event loop, which qWaitFor keeps running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !frames.isEmpty(); }, patience));
        const QImage frame = session->frame();
        ASSERT_EQ(frame.size(), QSize(640, 400)) << "the largest size up to 1280 × 720";
        // SMPTE bars, left to right: white, yellow, cyan, green, magenta, red, blue.
        EXPECT_TRUE(light(frame.pixelColor(40, 100))) << frame.pixelColor(40, 100).name().toStdString();
        // Seven bars over 640 columns are about 91 wide: column 40 lies in the first and column
        // 600 in the last, which starts near 549. Row 100 is well inside the tall bars, above the
        // pattern's lower strips.
        EXPECT_TRUE(blue(frame.pixelColor(600, 100))) << frame.pixelColor(600, 100).name().toStdString();

        // The view has the frame's shape at half its size, so nothing is cropped. Mirrored, column
        // 300 shows about frame column 40 and column 12 about frame column 615.
        CameraMirrorView view(*session);
        view.resize(320, 200);
        QImage shown(320, 200, QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        view.render(&shown);
        shown.save(renderPath(QStringLiteral("camera-mirror-smpte-") + QString::fromLatin1(c.name)));
        EXPECT_TRUE(light(shown.pixelColor(300, 100))) << "the white bar shows on the right";
        EXPECT_TRUE(blue(shown.pixelColor(12, 100))) << "the blue bar on the left";
        session->stop();
    }
}

// Frames arrive scaled to the smallest size of their own shape that covers the shown size, so the
// view only crops; never larger than the device gives them.
TEST_F(CameraGst, FramesArriveScaledToCoverTheShownSize)
{
    struct Case {
        QSize frame, shown, scaled;
    };
    // Covering 320 × 200 from 1280 × 720 goes by height: 1280 · 200/720 is 355.6, rounded up to
    // 356, since going by width would give only 180 rows. For 320 × 100 the width decides and
    // gives 180 rows. An empty result means no scaling: the shown size would need enlarging,
    // equals the frame's, or one of the two sizes is unknown.
    for (const Case& c : {
             Case{{1280, 720}, {320, 200}, {356, 200}},
             Case{{1280, 720}, {320, 100}, {320, 180}},
             Case{{640, 400}, {641, 10}, {}},
             Case{{640, 400}, {640, 400}, {}},
             Case{{640, 400}, {}, {}},
             Case{{}, {320, 200}, {}},
         }) {
        // Packs the shown size into one number for the failure text: 320 × 200 reads as 3200200.
        SCOPED_TRACE(c.shown.width() * 10000 + c.shown.height());
        EXPECT_EQ(platform::camera::GstSession::coverSize(c.frame, c.shown), c.scaled);
    }

    GstCamera camera(QStringLiteral("videotestsrc pattern=smpte is-live=true"),
        QStringLiteral("video/x-raw,width=640,height=400,framerate=30/1"));
    auto session = camera.session(*camera.defaultDevice());
    ASSERT_NE(session, nullptr);
    // Set before start, when the size of the stream's frames is not known yet, so the session has
    // to remember it and apply it later.
    session->setShownSize(QSize(320, 100));
    ASSERT_EQ(session->start(), std::nullopt);
    // Waits for a frame of the given size instead of checking the next one, because frames scaled
    // to the earlier size may still be under way.
    auto arrives = [&](QSize size) {
        return QTest::qWaitFor([&] { return session->frame().size() == size; }, patience);
    };
    EXPECT_TRUE(arrives(QSize(320, 200))) << "asked before the stream had its size";
    session->setShownSize(QSize(100, 100));
    // Height decides here: 400 rows shrink to 100, a quarter, and 640 columns to 160.
    EXPECT_TRUE(arrives(QSize(160, 100))) << "asked while it runs";
    const QImage frame = session->frame();
    // At 160 columns a bar is about 23 wide, so columns 8 and 150 lie in the first and the last.
    // Padding at the sides would show as black there.
    EXPECT_TRUE(light(frame.pixelColor(8, 50))) << "not letterboxed: " << frame.pixelColor(8, 50).name().toStdString();
    EXPECT_TRUE(blue(frame.pixelColor(150, 50))) << frame.pixelColor(150, 50).name().toStdString();
    session->setShownSize(QSize(2000, 2000));
    EXPECT_TRUE(arrives(QSize(640, 400))) << "never enlarged";
    session->stop();
}

TEST_F(CameraGst, AStreamThatEndsAfterItStartedTellsTheCameraWentAway)
{
    // The source ends its stream by itself after five frames, standing in for a camera that is
    // unplugged.
    GstCamera camera(QStringLiteral("videotestsrc num-buffers=5"), QStringLiteral("video/x-raw,width=64,height=48"));
    auto session = camera.session(*camera.defaultDevice());
    ASSERT_NE(session, nullptr);
    QSignalSpy failed(session.get(), &platform::camera::Session::failed);
    // The start itself succeeds; the end of the stream is reported later, through the failed
    // signal.
    ASSERT_EQ(session->start(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, patience));
    EXPECT_EQ(failed[0][0].value<Failure>(), Failure::noDevice);
    session->stop();
}

// A frame is read only as far as its caps vouch for it.
TEST_F(CameraGst, AFrameThatItsCapsDoNotCoverIsDropped)
{
    struct Case {
        const char* name;
        const char* caps; // none: a sample without caps
        gsize bytes;
        bool shown;
    };
    // BGRx takes 4 bytes a pixel, so 3 × 2 pixels need 24 bytes: 23 are refused and spare bytes do
    // no harm. The absurd size does come with all its 400000 bytes, so it is turned down for the
    // size alone.
    const std::vector<Case> cases{
        {"whole", "video/x-raw,format=BGRx,width=3,height=2", 3 * 4 * 2, true},
        {"longer than needed", "video/x-raw,format=BGRx,width=3,height=2", 64, true},
        {"one byte short", "video/x-raw,format=BGRx,width=3,height=2", 3 * 4 * 2 - 1, false},
        {"another format", "video/x-raw,format=RGB,width=3,height=2", 64, false},
        {"no size", "video/x-raw,format=BGRx", 64, false},
        {"absurd size", "video/x-raw,format=BGRx,width=100000,height=1", 400000, false},
        {"no caps", nullptr, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, c.bytes, nullptr);
        GstMapInfo map;
        ASSERT_TRUE(gst_buffer_map(buffer, &map, GST_MAP_WRITE));
        // Each byte holds its own offset, up to 255, so a pixel's colour tells where it was read
        // from.
        for (gsize i = 0; i < map.size; ++i)
            map.data[i] = guint8(i);
        gst_buffer_unmap(buffer, &map);
        GstCaps* caps = c.caps ? gst_caps_from_string(c.caps) : nullptr;
        // The sample takes its own references to the buffer and the caps, so the test still has to
        // drop the ones it made.
        GstSample* sample = gst_sample_new(buffer, caps, nullptr, nullptr);
        const auto image = platform::camera::GstSession::imageOf(sample);
        // The image is looked at only after sample and buffer are released, so its pixels must not
        // depend on a reference held here.
        gst_sample_unref(sample);
        if (caps)
            gst_caps_unref(caps);
        gst_buffer_unref(buffer);
        ASSERT_EQ(image.has_value(), c.shown);
        if (image) {
            // B, G, R of the second pixel of the second row: bytes 16, 17, 18.
            EXPECT_EQ(image->pixelColor(1, 1), QColor(18, 17, 16));
        }
    }
}

TEST_F(CameraGst, ADeviceThatCannotBeOpenedIsNoCamera)
{
    GstCamera camera(QStringLiteral("v4l2src device=/dev/vesk-no-such-camera"));
    // A path that does not exist still yields a device and a session; the failure comes with
    // start().
    auto session = camera.session(*camera.defaultDevice());
    ASSERT_NE(session, nullptr);
    // Returned by start() directly, unlike the loss of a running stream, which arrives as a
    // signal.
    EXPECT_EQ(session->start(), Failure::noDevice);
}

TEST_F(CameraGst, WithoutACameraTheMonitorFindsNoneAndTheMirrorSaysSo)
{
    // Without a source description the camera looks for the machine's real devices.
    GstCamera camera;
    const auto device = camera.defaultDevice();
    // Checked before the skip, so it runs on every machine: finding no camera means little if the
    // provider that lists them is not loaded.
    EXPECT_TRUE(camera.providers().contains(QStringLiteral("v4l2deviceprovider")))
        << camera.providers().join(QLatin1Char(' ')).toStdString();
    if (device)
        GTEST_SKIP() << "this machine has a camera: " << device->name.toStdString();

    auto defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::SimulatedScreens screens{*defaults};
    platform::windows::SimulatedWindows windows;
    platform::executor::QueuedExecutor queue;
    CameraMirror mirror{CameraMirror::Platform{camera, queue, screens, windows}};
    mirror.toggle(std::nullopt, std::nullopt);
    // No drain is needed: without a device the mirror refuses within toggle(), before anything
    // depends on the queue.
    EXPECT_FALSE(mirror.isOpen());
    EXPECT_EQ(mirror.window(), nullptr);
    EXPECT_EQ(mirror.message(), QStringLiteral("No camera is available."));
}

TEST_F(CameraGst, TheLargestFormatUpTo720pIsChosenThenTheFastest)
{
    struct Case {
        const char* caps;
        std::optional<CaptureFormat> chosen;
    };
    // First case: 1080p is too large, and of the two 720p formats JPEG wins with 30 frames a
    // second against 10. Second: size and speed are equal, so raw video goes before JPEG, with the
    // faster rate of the list. Third: ranges are narrowed to 1280 × 720 at their top rate, 60. The
    // flag is true for JPEG, and the chosen text leaves the pixel format out.
    const std::vector<Case> cases{
        {"video/x-raw,format=YUY2,width=1920,height=1080,framerate=5/1;"
         "video/x-raw,format=YUY2,width=1280,height=720,framerate=10/1;"
         "image/jpeg,width=1280,height=720,framerate=30/1;"
         "video/x-raw,format=YUY2,width=640,height=480,framerate=30/1",
            CaptureFormat{QStringLiteral("image/jpeg,width=1280,height=720,framerate=30/1"), true}},
        {"video/x-raw,format=YUY2,width=640,height=480,framerate={ (fraction)15/1, (fraction)30/1 };"
         "image/jpeg,width=640,height=480,framerate=30/1",
            CaptureFormat{QStringLiteral("video/x-raw,width=640,height=480,framerate=30/1"), false}},
        {"video/x-raw,format=NV12,width=[ 16, 4096 ],height=[ 16, 2160 ],framerate=[ 1/1, 60/1 ]",
            CaptureFormat{QStringLiteral("video/x-raw,width=1280,height=720,framerate=60/1"), false}},
        {"video/x-raw,format=YUY2,width=3840,height=2160", std::nullopt},
        {"audio/x-raw,rate=48000", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caps);
        GstCaps* caps = gst_caps_from_string(c.caps);
        ASSERT_NE(caps, nullptr);
        // bestFormat() does not take over the caps; the test releases them itself.
        EXPECT_EQ(GstCamera::bestFormat(caps), c.chosen);
        gst_caps_unref(caps);
    }
}

} // namespace
} // namespace vesk::test
