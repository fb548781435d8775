/*
 * Wraps the GStreamer camera and its sessions in the plain interfaces that cross the module's
 * border. Calls go straight through to the wrapped objects, while their signals are caught here
 * and passed on as function pointer calls with the caller's context.
 */
#include "platform/camera/linux/CameraModule.h"

#include "platform/camera/linux/GstCamera.h"

namespace platform::camera {

namespace {

// The session's signals stay inside the module: its copy of the session's type is not the
// program's, so only plain calls cross.
class GstSessionBackend final : public module::SessionBackend {
public:
    GstSessionBackend(std::shared_ptr<Session> session, module::SessionEvents events) : m_session(std::move(session))
    {
        Session* s = m_session.get();
        // The lambda holds a bare pointer: a shared one, stored in the session's own connection,
        // would keep the session alive for ever. The connection ends with the session.
        QObject::connect(s, &Session::frameChanged, s, [s, events] { events.frame(events.context, s->frame()); });
        QObject::connect(s, &Session::failed, s, [events](Failure failure) { events.failed(events.context, failure); });
    }

    std::optional<Failure> start() override { return m_session->start(); }
    void stop() override { m_session->stop(); }
    void setShownSize(QSize pixels) override { m_session->setShownSize(pixels); }

private:
    std::shared_ptr<Session> m_session;
};

class GstCameraBackend final : public module::CameraBackend {
public:
    GstCameraBackend(QString source, QString sourceCaps, module::AnswerFunction answered, void* context)
        : m_camera(std::move(source), std::move(sourceCaps))
    {
        QObject::connect(&m_camera, &Camera::accessAnswered, &m_camera,
            [answered, context](bool granted) { answered(context, granted); });
    }

    Authorization authorization() override { return m_camera.authorization(); }
    void requestAccess() override { m_camera.requestAccess(); }
    std::optional<Device> defaultDevice() override { return m_camera.defaultDevice(); }
    module::SessionBackend* session(const Device& device, module::SessionEvents events) override
    {
        std::shared_ptr<Session> made = m_camera.session(device);
        // The caller owns the returned object, which in turn keeps the session alive.
        return made ? new GstSessionBackend(std::move(made), events) : nullptr;
    }

private:
    GstCamera m_camera;
};

} // namespace

} // namespace platform::camera

// The name must stay equal to `makeSymbol`, by which it is looked up. C linkage keeps it unmangled
// and the default visibility keeps it exported.
extern "C" __attribute__((visibility("default"))) platform::camera::module::CameraBackend* tallowmere_camera(
    const char* source, const char* sourceCaps, platform::camera::module::AnswerFunction answered, void* context)
{
    return new platform::camera::GstCameraBackend(
        QString::fromUtf8(source), QString::fromUtf8(sourceCaps), answered, context);
}
