// The program's camera: its GStreamer backend is a module loaded on first use, so making the camera
// maps none of GStreamer, and a missing module is a machine without a camera.
#include "platform/camera/ModuleCamera.h"

#include "platform/camera/linux/CameraModule.h"
#include "platform/services/Services.h"

#include "tests/support/ExpectedWarnings.h"
#include "tests/support/MappedLibraries.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::camera::Authorization;
using platform::camera::Failure;
using platform::camera::ModuleCamera;
using platform::camera::Session;

constexpr int patience = 20000;

// First in this program: nothing before it may have loaded the module.
TEST(ModuleCamera, MakingTheCameraMapsNoGStreamerItsFirstLookLoadsIt)
{
    ASSERT_TRUE(mapped("libQt6Core")) << "the maps list the program's libraries";
    ASSERT_FALSE(mapped("libgst")) << "this program links GStreamer itself";
    const auto camera = platform::camera::makeCamera(platform::Services{QString()});
    EXPECT_FALSE(mapped("libgst"));
    EXPECT_FALSE(mapped(platform::camera::module::fileName));

    // This machine has no camera; the answer is the module's monitor's all the same.
    camera->defaultDevice();
    EXPECT_TRUE(mapped(platform::camera::module::fileName));
    EXPECT_TRUE(mapped("libgstreamer-1.0"));
}

TEST(ModuleCamera, FramesBreaksAndAnswersComeThroughTheModule)
{
    ModuleCamera camera(platform::camera::module::fileName, QStringLiteral("videotestsrc is-live=true"),
        QStringLiteral("video/x-raw,width=64,height=48"));
    QSignalSpy answered(&camera, &platform::camera::Camera::accessAnswered);
    camera.requestAccess();
    ASSERT_TRUE(answered.wait(patience));
    EXPECT_TRUE(answered[0][0].toBool());

    const auto device = camera.defaultDevice();
    ASSERT_TRUE(device);
    auto session = camera.session(*device);
    ASSERT_NE(session, nullptr);
    session->setShownSize(QSize(32, 24));
    ASSERT_EQ(session->start(), std::nullopt);
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->frame().size() == QSize(32, 24); }, patience))
        << "frames at the shown size";
    session->stop();

    ModuleCamera ending(platform::camera::module::fileName, QStringLiteral("videotestsrc num-buffers=5"),
        QStringLiteral("video/x-raw,width=64,height=48"));
    auto brief = ending.session(*ending.defaultDevice());
    ASSERT_NE(brief, nullptr);
    QSignalSpy failed(brief.get(), &Session::failed);
    ASSERT_EQ(brief->start(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !failed.isEmpty(); }, patience));
    EXPECT_EQ(failed[0][0].value<Failure>(), Failure::noDevice);
    brief->stop();
}

TEST(ModuleCamera, WithoutTheModuleThereIsNoCameraAndItSaysWhyOnce)
{
    ExpectedWarnings warnings("vesk.platform.camera");
    ModuleCamera camera("libtallowmere-no-such-camera.so");
    EXPECT_EQ(camera.authorization(), Authorization::authorized);
    // No device is what the mirror tells as "No camera is available.".
    EXPECT_EQ(camera.defaultDevice(), std::nullopt);
    EXPECT_EQ(camera.defaultDevice(), std::nullopt);
    EXPECT_EQ(camera.session(platform::camera::Device{QStringLiteral("0"), QStringLiteral("Camera")}), nullptr);
    QSignalSpy answered(&camera, &platform::camera::Camera::accessAnswered);
    camera.requestAccess();
    ASSERT_TRUE(answered.wait(patience));
    EXPECT_TRUE(answered[0][0].toBool());
    EXPECT_EQ(warnings.count(), 1);
}

} // namespace
} // namespace vesk::test
