/*
 * Delivers a request body to the main program and, only when the delivery reports noServer, starts
 * that program and repeats the delivery until it gets through or the launch window closes. The
 * blocking path loops and sleeps against a real-time deadline; the asynchronous path takes the
 * same steps in a heap-allocated Retry timed by the client's clock. Both hand back a status other
 * than noServer as it is, so a request is repeated only while nothing listens.
 */
#include "platform/ipc/MainProgramClient.h"

#include "platform/bundle/InstallTree.h"
#include "platform/ipc/IpcLog.h"

#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cmath>

namespace platform::ipc {

namespace {

qint64 milliseconds(double seconds)
{
    // Rounds up, so 0.0004 seconds becomes 1 ms rather than a sleep of 0; 0.05 gives 50, and a
    // negative setting counts as 0.
    return static_cast<qint64>(std::ceil(std::max(0.0, seconds) * 1000));
}

} // namespace

MainProgramClient::MainProgramClient(LocalClient client, Options options)
    : m_client(std::move(client)), m_options(std::move(options))
{}

MainProgramClient::MainProgramClient(clock::Clock& clock)
    : MainProgramClient(LocalClient(Endpoint::mainProgram(), clock), Options{})
{}

QString MainProgramClient::program() const
{
    return m_options.program.isEmpty() ? bundle::InstallTree::mainProgram() : m_options.program;
}

bool MainProgramClient::launch() const
{
    const QString path = program();
    // Only a program of the install tree, named by its absolute path, is started; never one from PATH.
    if (!QDir::isAbsolutePath(path) || !QFileInfo(path).isExecutable())
        return false;
    qCInfo(lcIpc) << "starting" << path << "to answer a request";
    return QProcess::startDetached(path, {QString::fromLatin1(withoutDashboardArgument)}, QDir::homePath());
}

Delivery MainProgramClient::notStarted() const
{
    return Delivery{Delivery::Status::failed,
        Reply::failure(QStringLiteral("The main program could not be started from %1.").arg(program()))};
}

Delivery MainProgramClient::noAnswerInWindow() const
{
    return Delivery{Delivery::Status::failed,
        Reply::failure(QStringLiteral("The main program was started but did not answer within %1 seconds.")
                           .arg(QString::number(m_options.launchWindow, 'g', 3)))};
}

Delivery MainProgramClient::sendBody(const QByteArray& body) const
{
    Delivery delivery = m_client.sendBody(body);
    if (delivery.status != Delivery::Status::noServer)
        return delivery;
    if (!launch())
        return notStarted();
    // The window opens after the launch, so time spent on the first attempt does not count against
    // it.
    const QDeadlineTimer window(milliseconds(m_options.launchWindow));
    for (;;) {
        delivery = m_client.sendBody(body, window);
        if (delivery.status != Delivery::Status::noServer)
            return delivery;
        // Tested after the attempt, so even a window of 0 seconds gets one try after the launch.
        if (window.hasExpired())
            return noAnswerInWindow();
        // Nothing to wait on: the socket appears when the program has come up far enough.
        QThread::msleep(
            static_cast<unsigned long>(std::min(milliseconds(m_options.retryInterval), window.remainingTime())));
    }
}

// The asynchronous form: first attempt, launch, then attempts on the clock until the window closes.
class MainProgramClient::Retry final : public QObject {
public:
    Retry(const MainProgramClient& owner, QByteArray body, QObject* context, std::function<void(Delivery)> done)
        : QObject(context), m_owner(owner), m_body(std::move(body)), m_done(std::move(done))
    {}

    // The pending callback captures this, so it must not outlive the object.
    ~Retry() override { m_next.cancel(); }

    void start()
    {
        // Passing this as the context drops the answer if the Retry is destroyed first.
        m_owner.m_client.sendBodyAsync(m_body, this, [this](Delivery delivery) {
            if (delivery.status != Delivery::Status::noServer)
                return finish(std::move(delivery));
            if (!m_owner.launch())
                return finish(m_owner.notStarted());
            m_windowEnd = clock().continuous() + m_owner.m_options.launchWindow;
            attempt();
        });
    }

private:
    clock::Clock& clock() const { return m_owner.m_client.clock(); }

    void attempt()
    {
        m_owner.m_client.sendBodyAsync(m_body, this, [this](Delivery delivery) {
            if (delivery.status != Delivery::Status::noServer)
                return finish(std::move(delivery));
            const double left = m_windowEnd - clock().continuous();
            if (left <= 0)
                return finish(m_owner.noAnswerInWindow());
            // Waits the shorter of the two: with 0.02 seconds left and an interval of 0.05, the
            // last attempt comes after 0.02, as the window ends.
            m_next = clock().after(std::min(m_owner.m_options.retryInterval, left), [this] { attempt(); });
        });
    }

    void finish(Delivery delivery)
    {
        // The callback moves to a local and the deletion is queued before the call, because done
        // may destroy the context and this object with it; no member is touched afterwards.
        auto done = std::move(m_done);
        deleteLater();
        if (done)
            done(delivery);
    }

    // A copy, so the caller's client may go away while the request runs.
    MainProgramClient m_owner;
    QByteArray m_body;
    std::function<void(Delivery)> m_done;
    clock::Handle m_next;
    double m_windowEnd = 0;
};

// Nothing here keeps the Retry: it deletes itself in finish, or goes with context, its parent, if
// that is destroyed first.
void MainProgramClient::sendBodyAsync(
    const QByteArray& body, QObject* context, std::function<void(Delivery)> done) const
{
    (new Retry(*this, body, context, std::move(done)))->start();
}

} // namespace platform::ipc
