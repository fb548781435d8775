#include "platform/widgets/HostWidgetCenter.h"

#include "platform/ipc/Messages.h"

#include <QFileInfo>

namespace platform::widgets {

HostWidgetCenter::HostWidgetCenter(ipc::Endpoint host, clock::Clock& clock) : m_client(std::move(host), clock) {}

void HostWidgetCenter::reloadTimelines(const QString& kind)
{
    send({kind});
}

void HostWidgetCenter::reloadAllTimelines()
{
    send({});
}

void HostWidgetCenter::send(std::vector<QString> kinds)
{
    // A host that is not running has no socket file; it reads every timeline afresh when it starts.
    if (!QFileInfo(m_client.endpoint().socketPath()).exists())
        return;
    m_client.sendAsync(ipc::ReloadRequest{std::move(kinds)}, &m_context, [](const ipc::Delivery&) {});
}

} // namespace platform::widgets
