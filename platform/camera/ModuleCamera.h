#pragma once

#include "platform/camera/Camera.h"

#include <QByteArray>

namespace platform::camera {

namespace module {
class CameraBackend;
}

// The machine's cameras, loaded from their module on the first call, so that making the camera
// costs nothing at start-up. Without the module (logged once) it is a machine without a camera.
class ModuleCamera final : public Camera {
    Q_OBJECT

public:
    // `fileName` names the module; `source` and `sourceCaps` stand one element in for the device
    // (empty: the machine's cameras).
    explicit ModuleCamera(QByteArray fileName, QString source = {}, QString sourceCaps = {}, QObject* parent = nullptr);
    ~ModuleCamera() override;

    Authorization authorization() const override;
    void requestAccess() override;
    std::optional<Device> defaultDevice() override;
    std::shared_ptr<Session> session(const Device& device) override;

private:
    module::CameraBackend* backend() const;
    static void answered(void* self, bool granted);

    QByteArray m_fileName;
    QString m_source;
    QString m_sourceCaps;
    mutable bool m_loaded = false;
    mutable std::unique_ptr<module::CameraBackend> m_backend;
};

} // namespace platform::camera
