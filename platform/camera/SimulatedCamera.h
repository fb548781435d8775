#pragma once

#include "platform/camera/Camera.h"

#include <atomic>
#include <memory>

namespace platform::camera {

// Cameras for tests: the test scripts the permission, the device, how starting goes, and the frames.
class SimulatedCamera final : public Camera {
    Q_OBJECT

public:
    class SimulatedSession;

    explicit SimulatedCamera(QObject* parent = nullptr) : Camera(parent) {}

    Authorization authorization() const override { return m_authorization; }
    void requestAccess() override { ++m_requests; }
    std::optional<Device> defaultDevice() override { return m_device; }
    std::shared_ptr<Session> session(const Device& device) override;

    void setAuthorization(Authorization authorization) { m_authorization = authorization; }
    // The user's answer to the last request.
    void answer(bool granted);
    int requests() const { return m_requests; }
    void setDevice(std::optional<Device> device) { m_device = std::move(device); }
    // No input can be made for the device.
    void setInputFails(bool fails) { m_inputFails = fails; }
    // What starting the next sessions reports.
    void setStartFailure(std::optional<Failure> failure) { m_startFailure = failure; }

    // Sessions started and not yet stopped.
    int running() const { return *m_running; }
    int sessions() const { return m_sessions; }
    // The last session made, while it exists.
    SimulatedSession* last() const;

private:
    Authorization m_authorization = Authorization::authorized;
    std::optional<Device> m_device = Device{QStringLiteral("sim0"), QStringLiteral("Simulated Camera")};
    bool m_inputFails = false;
    std::optional<Failure> m_startFailure;
    int m_requests = 0;
    int m_sessions = 0;
    std::shared_ptr<std::atomic<int>> m_running = std::make_shared<std::atomic<int>>(0);
    std::weak_ptr<Session> m_last;
};

class SimulatedCamera::SimulatedSession final : public Session {
    Q_OBJECT

public:
    SimulatedSession(std::shared_ptr<std::atomic<int>> running, std::optional<Failure> startFailure)
        : m_running(std::move(running)), m_startFailure(startFailure)
    {}

    std::optional<Failure> start() override;
    void stop() override;
    bool isRunning() const { return m_started; }

    void setShownSize(QSize pixels) override { m_shownSize = pixels; }
    QSize shownSize() const { return m_shownSize; }

    void deliver(QImage frame) { setFrame(std::move(frame)); }
    void fail(Failure failure) { emit failed(failure); }

private:
    std::shared_ptr<std::atomic<int>> m_running;
    std::optional<Failure> m_startFailure;
    std::atomic<bool> m_started = false;
    QSize m_shownSize;
};

} // namespace platform::camera
