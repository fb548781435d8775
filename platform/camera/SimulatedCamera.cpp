/*
 * Hands out scripted sessions only for the device currently set, and shares one running counter
 * with them. A start failure is copied into a session when it is made, so later changes affect
 * only later sessions.
 */
#include "platform/camera/SimulatedCamera.h"

namespace platform::camera {

std::shared_ptr<Session> SimulatedCamera::session(const Device& device)
{
    if (m_inputFails || !m_device || device != *m_device)
        return nullptr;
    ++m_sessions;
    auto made = std::make_shared<SimulatedSession>(m_running, m_startFailure);
    m_last = made;
    return made;
}

void SimulatedCamera::answer(bool granted)
{
    m_authorization = granted ? Authorization::authorized : Authorization::denied;
    emit accessAnswered(granted);
}

SimulatedCamera::SimulatedSession* SimulatedCamera::last() const
{
    return static_cast<SimulatedSession*>(m_last.lock().get());
}

std::optional<Failure> SimulatedCamera::SimulatedSession::start()
{
    if (m_startFailure)
        return m_startFailure;
    // The exchange counts a repeated start once, and `stop` mirrors it.
    if (!m_started.exchange(true))
        ++*m_running;
    return std::nullopt;
}

void SimulatedCamera::SimulatedSession::stop()
{
    if (m_started.exchange(false))
        --*m_running;
}

} // namespace platform::camera
