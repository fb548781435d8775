#pragma once

#include "platform/clock/Clock.h"
#include "platform/ipc/Endpoint.h"
#include "platform/ipc/LocalClient.h"
#include "platform/widgets/WidgetCenter.h"

#include <QObject>

#include <vector>

namespace platform::widgets {

// The widget center of the running programs: each request goes to the widget host's socket as
// reload{kinds} (no kinds: every timeline) and nothing is kept. While no host listens, nothing is sent.
class HostWidgetCenter final : public WidgetCenter {
public:
    HostWidgetCenter(ipc::Endpoint host, clock::Clock& clock);

    void reloadTimelines(const QString& kind) override;
    void reloadAllTimelines() override;

private:
    void send(std::vector<QString> kinds);

    ipc::LocalClient m_client;
    QObject m_context; // replies that arrive after this center is gone go nowhere
};

} // namespace platform::widgets
