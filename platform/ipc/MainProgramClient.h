#pragma once

#include "platform/clock/Clock.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/RequestChannel.h"

#include <QString>

#include <functional>

class QObject;

namespace platform::ipc {

// The argument a program passes when it starts the main program only so that it performs a
// request: such a launch shows no dashboard (and no taskbar entry). The shell reads it from
// QCoreApplication::arguments().
inline constexpr const char* withoutDashboardArgument = "--without-dashboard";

// Sends requests to the main program and, when nothing listens, starts it from the install tree
// with withoutDashboardArgument and keeps trying to connect for at most the launch window.
class MainProgramClient final : public RequestChannel {
public:
    struct Options {
        QString program;           // empty: the install tree's main program
        double launchWindow = 2.0; // seconds after the launch in which connecting is retried
        double retryInterval = 0.05;
    };

    MainProgramClient(LocalClient client, Options options);
    // The main program's endpoint and the install tree's main program.
    explicit MainProgramClient(clock::Clock& clock);

    // The blocking form measures the launch window in real time, the asynchronous one on the
    // client's clock.
    Delivery sendBody(const QByteArray& body) const override;
    void sendBodyAsync(const QByteArray& body, QObject* context, std::function<void(Delivery)> done) const override;

    QString program() const;
    const LocalClient& client() const { return m_client; }

private:
    class Retry;

    // Starts the program detached, so it outlives the caller; false when it could not be started.
    bool launch() const;
    Delivery notStarted() const;
    Delivery noAnswerInWindow() const;

    LocalClient m_client;
    Options m_options;
};

} // namespace platform::ipc
