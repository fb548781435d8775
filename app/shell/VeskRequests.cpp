/*
 * Connects the socket's open and reopen requests to the lifecycle object and replies with success
 * to both.
 */
#include "app/shell/VeskRequests.h"

#include "app/shell/VeskLifecycle.h"
#include "platform/ipc/LocalServer.h"

#include <QPointer>

namespace vesk {

void answerRequests(platform::ipc::LocalServer& server, VeskLifecycle& lifecycle)
{
    using namespace platform::ipc;
    // The handlers hold a guarded pointer: once the lifecycle is destroyed, a request does nothing
    // and still gets its success reply.
    QPointer target(&lifecycle);
    server.handle<OpenRequest>([target](const OpenRequest& request) {
        if (target)
            target->open({QUrl(request.link, QUrl::StrictMode)});
        return Reply::success();
    });
    server.handle<ReopenRequest>([target](const ReopenRequest&) {
        if (target)
            target->applicationShouldHandleReopen(false);
        return Reply::success();
    });
}

} // namespace vesk
