#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Services;
}

namespace platform::camera {

// Whether the program may use the camera.
enum class Authorization { notDetermined, restricted, denied, authorized };

// Why a camera could not be used.
enum class Failure {
    noDevice, // none attached, it went away, or it could not be opened
    busy,     // another program holds it
};

struct Device {
    QString id;
    QString name;
    bool operator==(const Device&) const = default;
};

// Capture from one device. `start` and `stop` block and must run one after the other on a single
// worker, so that a stop can never overtake its start. Frames and failures arrive on the main
// thread, where the session lives and ends.
class Session : public QObject {
    Q_OBJECT

public:
    explicit Session(QObject* parent = nullptr) : QObject(parent) {}
    ~Session() override = default;

    // Opens the device and starts the stream; why it could not, else none.
    virtual std::optional<Failure> start() = 0;
    virtual void stop() = 0;
    // The picture is shown this many device pixels large: frames may arrive scaled down to the
    // smallest size that covers it, keeping their shape. Empty: at the device's size.
    virtual void setShownSize(QSize pixels) { Q_UNUSED(pixels); }

    // The newest frame, 32-bit RGB; null before the first.
    QImage frame() const { return m_frame; }

signals:
    void frameChanged();
    // The stream broke after it started: the device went away or stopped answering.
    void failed(platform::camera::Failure failure);

protected:
    void setFrame(QImage frame)
    {
        m_frame = std::move(frame);
        emit frameChanged();
    }

private:
    QImage m_frame;
};

// The machine's cameras. Main thread only.
class Camera : public QObject {
    Q_OBJECT

public:
    explicit Camera(QObject* parent = nullptr) : QObject(parent) {}
    ~Camera() override = default;

    virtual Authorization authorization() const = 0;
    // Asks the user; `accessAnswered` tells the answer.
    virtual void requestAccess() = 0;
    virtual std::optional<Device> defaultDevice() = 0;
    // A session at the high preset (the device's best format up to 1280 × 720); none when the
    // device's input cannot be made.
    virtual std::shared_ptr<Session> session(const Device& device) = 0;

signals:
    void accessAnswered(bool granted);
};

// The backend the services select: simulated when TALLOWMERE_SIMULATE names "camera", else
// GStreamer's video sources, loaded on first use.
std::unique_ptr<Camera> makeCamera(const platform::Services& services);

} // namespace platform::camera
