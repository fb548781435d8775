/*
 * Records pushes for tests instead of sending them, and picks between that recorder and the obexd
 * backend.
 */
#include "platform/bluetooth/ObjectPush.h"

#include "platform/bluetooth/linux/ObexObjectPush.h"
#include "platform/services/Services.h"

namespace platform::bluetooth {

quint64 SimulatedObjectPush::push(const PushTarget& target, const std::vector<QString>& files)
{
    // Starts at 1, and stays unique because recorded pushes are never removed.
    const quint64 id = m_pushes.size() + 1;
    m_pushes.push_back({id, target, files});
    return id;
}

std::unique_ptr<ObjectPush> makeObjectPush(const platform::Services& services)
{
    if (services.simulates(platform::Area::bluetooth))
        return std::make_unique<SimulatedObjectPush>();
    return std::make_unique<ObexObjectPush>();
}

} // namespace platform::bluetooth
