/*
 * Presents cameras that live in a separately loaded module as an ordinary Camera. The first call
 * that needs the module looks up its make function and keeps the one backend it returns; later
 * calls are forwarded to that. Each session is a thin wrapper that owns the module's capture and
 * turns its plain callbacks back into Qt signals.
 */
#include "platform/camera/ModuleCamera.h"

#include "platform/bundle/InstallTree.h"
#include "platform/camera/CameraLog.h"
#include "platform/camera/linux/CameraModule.h"

namespace platform::camera {

namespace {

// A session made by the module; what it tells arrives through plain calls.
class ModuleSession final : public Session {
public:
    ~ModuleSession() override = default;

    // Takes ownership of `backend`. The calls below use it unchecked, so it must be attached
    // before the session is handed out.
    void attach(module::SessionBackend* backend) { m_backend.reset(backend); }

    std::optional<Failure> start() override { return m_backend->start(); }
    void stop() override { m_backend->stop(); }
    void setShownSize(QSize pixels) override { m_backend->setShownSize(pixels); }

    static void deliver(void* self, const QImage& frame) { static_cast<ModuleSession*>(self)->setFrame(frame); }
    static void fail(void* self, Failure failure) { emit static_cast<ModuleSession*>(self)->failed(failure); }

private:
    std::unique_ptr<module::SessionBackend> m_backend;
};

} // namespace

ModuleCamera::ModuleCamera(QByteArray fileName, QString source, QString sourceCaps, QObject* parent)
    : Camera(parent), m_fileName(std::move(fileName)), m_source(std::move(source)), m_sourceCaps(std::move(sourceCaps))
{}

// Sessions hold their own part of the module; the module itself stays for the run.
ModuleCamera::~ModuleCamera() = default;

module::CameraBackend* ModuleCamera::backend() const
{
    if (m_loaded)
        return m_backend.get();
    // Set before the attempt, so it means tried rather than succeeded: a module that fails to load
    // is not looked for again and the warning appears once.
    m_loaded = true;
    QString error;
    const auto make = reinterpret_cast<module::MakeFunction>(
        bundle::InstallTree::moduleSymbol(m_fileName.constData(), module::makeSymbol, &error));
    if (!make) {
        qCWarning(lcCamera) << "The camera module is not used:" << error;
        return nullptr;
    }
    // The UTF-8 temporaries live only until this statement ends, so the make function must not
    // keep the pointers. The const_cast lets `answered` emit from this object later.
    m_backend.reset(make(m_source.toUtf8().constData(), m_sourceCaps.toUtf8().constData(), &ModuleCamera::answered,
        const_cast<ModuleCamera*>(this)));
    return m_backend.get();
}

void ModuleCamera::answered(void* self, bool granted)
{
    emit static_cast<ModuleCamera*>(self)->accessAnswered(granted);
}

// Outside a sandbox no camera permission exists, with or without the module.
Authorization ModuleCamera::authorization() const
{
    module::CameraBackend* real = backend();
    return real ? real->authorization() : Authorization::authorized;
}

void ModuleCamera::requestAccess()
{
    if (module::CameraBackend* real = backend()) {
        real->requestAccess();
        return;
    }
    // Queued, so that the answer arrives after this call has returned.
    QMetaObject::invokeMethod(
        this, [this] { emit accessAnswered(true); }, Qt::QueuedConnection);
}

std::optional<Device> ModuleCamera::defaultDevice()
{
    module::CameraBackend* real = backend();
    return real ? real->defaultDevice() : std::nullopt;
}

std::shared_ptr<Session> ModuleCamera::session(const Device& device)
{
    module::CameraBackend* real = backend();
    if (!real)
        return nullptr;
    // Made before the capture because its address is the context the callbacks receive. If the
    // module gives no capture, it is simply released again.
    auto made = std::make_shared<ModuleSession>();
    module::SessionBackend* capture =
        real->session(device, module::SessionEvents{&ModuleSession::deliver, &ModuleSession::fail, made.get()});
    if (!capture)
        return nullptr;
    made->attach(capture);
    return made;
}

} // namespace platform::camera
