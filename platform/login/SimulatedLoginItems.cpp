/*
 * Plays the desktop's part in memory: registering and unregistering move one status value, which
 * `approve` can also advance. Both calls are counted first and then use up a scripted failure,
 * before the status is looked at.
 */
#include "platform/login/SimulatedLoginItems.h"

#include <utility>

namespace platform::login {

std::optional<QString> SimulatedLoginItems::takeFailure()
{
    // Taking the failure also clears it, so one `failNext` affects a single call.
    return std::exchange(m_failure, std::nullopt);
}

std::optional<QString> SimulatedLoginItems::registerItem()
{
    ++m_registerCalls;
    if (auto failure = takeFailure())
        return failure;
    if (m_status == Status::notFound)
        return notFoundMessage;
    if (m_status == Status::enabled)
        return std::nullopt;
    if (m_approvalRequired) {
        m_status = Status::requiresApproval;
        return approvalMessage;
    }
    m_status = Status::enabled;
    return std::nullopt;
}

std::optional<QString> SimulatedLoginItems::unregisterItem()
{
    ++m_unregisterCalls;
    if (auto failure = takeFailure())
        return failure;
    if (m_status != Status::notFound)
        m_status = Status::notRegistered;
    return std::nullopt;
}

void SimulatedLoginItems::approve()
{
    if (m_status == Status::requiresApproval)
        m_status = Status::enabled;
}

} // namespace platform::login
