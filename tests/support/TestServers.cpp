/*
 * Runs PulseAudio, D-Bus, Xvfb and headless Weston servers as child processes for tests. Each
 * `start` launches a program and then polls until it answers, prints its address or logs its
 * display; `m_error` keeps the reason for a failure. Clients reach a server through an environment
 * built for them or through variables exported into this process. `runInDisplayChild` runs the
 * current test again in a second process on such a display, because Qt chooses its platform once,
 * when the application is constructed. Each `stop` may be called repeatedly, and the destructors
 * rely on that.
 */
#include "tests/support/TestServers.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

namespace vesk::test {

namespace {

// Waits for a condition that another process makes true; servers give no other signal.
template <typename Ready>
bool waitUntil(Ready ready, int milliseconds)
{
    // The sleeps block this thread and deliver no events, so `ready` must fetch fresh state
    // itself. The check after the loop catches a condition that came true during the last sleep.
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        if (ready())
            return true;
        QThread::msleep(20);
    }
    return ready();
}

// Returns the program's exit code, or -1 if it could not start, crashed or ran over 10 s. `output`
// is filled even for a non-zero code but left untouched after a timeout.
int runClient(const QProcessEnvironment& env, const QString& program, const QStringList& arguments, QString* output)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return -1;
    }
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Asks the process to end and kills it if it is still there after 3 s. Waiting afterwards collects
// the child before its owner goes on.
void stopProcess(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(3000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Only the presence of this variable is tested, not its value.
const char* const displayChildMark = "VESK_TEST_DISPLAY_CHILD";

} // namespace

PrivatePulseServer::PrivatePulseServer(QStringList nullSinks)
{
    // The empty description makes `nullSinkArguments` fall back to the name.
    for (const QString& name : nullSinks)
        m_sinks.push_back(NullSink{name, {}});
}

PrivatePulseServer::PrivatePulseServer(std::vector<NullSink> nullSinks) : m_sinks(std::move(nullSinks)) {}

QString PrivatePulseServer::nullSinkArguments(const NullSink& sink)
{
    // The properties are one double-quoted module argument; the description is single-quoted inside.
    QString description = sink.description.isEmpty() ? sink.name : sink.description;
    // A quote in the text would close the quoting early. Name s1 with description Bob's Mic gives
    // `sink_name=s1 sink_properties="device.description='Bobs Mic'"`. The name itself is inserted
    // as given.
    description.remove(u'\'').remove(u'"');
    return QStringLiteral("sink_name=%1 sink_properties=\"device.description='%2'\"").arg(sink.name, description);
}

// Loads a sink into a server that is already running and returns its module index, or -1 on
// failure.
int PrivatePulseServer::addNullSink(const NullSink& sink) const
{
    QString output;
    if (pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"), nullSinkArguments(sink)}, &output)
        != 0)
        return -1;
    bool ok = false;
    // `pactl` prints the new index on a line of its own, so "7\n" becomes 7; text that is not a
    // number gives -1.
    const int index = output.trimmed().toInt(&ok);
    return ok ? index : -1;
}

PrivatePulseServer::~PrivatePulseServer()
{
    // Stopping here gives the server a chance to end by itself; QProcess's own destructor would
    // kill it.
    stop();
}

QString PrivatePulseServer::serverAddress() const
{
    // Must match the `socket=` path that `start` passes to the protocol module.
    return QStringLiteral("unix:") + m_dir.path() + QStringLiteral("/native");
}

bool PrivatePulseServer::start()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("pulseaudio is not installed");
        return false;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Runtime files, state and configuration all go to the temporary folder, so the user's own
    // sound server is not involved.
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), m_dir.path());
    env.insert(QStringLiteral("PULSE_STATE_PATH"), m_dir.path());
    env.insert(QStringLiteral("HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    // The variable may name another server, even one exported by `exportEnvironment`.
    env.remove(QStringLiteral("PULSE_SERVER"));
    // No session bus to look for, and nothing that asks for realtime scheduling.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    m_process.setProcessEnvironment(env);
    // One merged stream lets the failure message below include everything the server wrote.
    m_process.setProcessChannelMode(QProcess::MergedChannels);

    // As root (CI) a user instance only warns; --system=false keeps it from becoming a system one.
    QStringList args = {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
        QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=false"),
        QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"), QStringLiteral("--log-target=stderr"),
        QStringLiteral("-L"),
        QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + m_dir.path()
            + QStringLiteral("/native")};
    // `-n` skips the default startup script, so sinks have to be loaded explicitly.
    for (const NullSink& sink : m_sinks)
        args << QStringLiteral("-L") << QStringLiteral("module-null-sink ") + nullSinkArguments(sink);
    m_process.start(program, args);
    if (!m_process.waitForStarted(5000)) {
        m_error = m_process.errorString();
        return false;
    }
    // A started process may not be listening yet; a successful `pactl info` proves that the socket
    // accepts clients.
    if (!waitUntil([this] { return pactl({QStringLiteral("info")}) == 0; }, 10000)) {
        m_error = QStringLiteral("pulseaudio did not answer: ") + QString::fromLocal8Bit(m_process.readAll());
        stop();
        return false;
    }
    return true;
}

void PrivatePulseServer::stop()
{
    // Also guards the signal below: the process id is 0 when nothing runs, and `kill` with 0 would
    // signal this whole process group.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A test may have paused the server; a paused process would not see the terminate.
    ::kill(pid_t(m_process.processId()), SIGCONT);
    stopProcess(m_process);
}

bool PrivatePulseServer::running() const
{
    return m_process.state() == QProcess::Running;
}

int PrivatePulseServer::pactl(const QStringList& arguments, QString* output) const
{
    // The explicit server option takes precedence over `PULSE_SERVER`, so this works whether or
    // not the environment was exported.
    return runClient(QProcessEnvironment::systemEnvironment(), QStringLiteral("pactl"),
        QStringList{QStringLiteral("--server=") + serverAddress()} + arguments, output);
}

void PrivatePulseServer::exportEnvironment() const
{
    // Changes this process's environment for later clients and children; `stop` does not undo it.
    qputenv("PULSE_SERVER", serverAddress().toLocal8Bit());
    qputenv("PULSE_RUNTIME_PATH", m_dir.path().toLocal8Bit());
}

PrivateBus::PrivateBus(Kind kind) : m_kind(kind) {}

PrivateBus::~PrivateBus()
{
    stop();
}

// Writes a configuration, starts the daemon on it and reads back the address it chose.
bool PrivateBus::start()
{
    const QString config = m_dir.path() + QStringLiteral("/bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    // `unix:dir=` lets the daemon pick the socket's name inside the folder, so the address is
    // known only once it is printed. The policy lets any client own any name, which the mocks need
    // even on a bus of the system type.
    file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>%1</type>
  <listen>unix:dir=%2</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                   .arg(m_kind == Kind::session ? QStringLiteral("session") : QStringLiteral("system"), m_dir.path())
                   .toUtf8());
    // Closing flushes the text to disk before the daemon reads it.
    file.close();

    // `--nofork` keeps the daemon as this direct child, so that `stop` reaches it.
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted(5000)) {
        m_error = m_daemon.errorString();
        return false;
    }
    // `waitForReadyRead` moves the output from the pipe into the buffer without an event loop;
    // `canReadLine` alone would see nothing new between sleeps.
    if (!waitUntil([this] { return m_daemon.canReadLine() || m_daemon.waitForReadyRead(50); }, 10000)) {
        m_error = QStringLiteral("dbus-daemon printed no address");
        stop();
        return false;
    }
    // The newline has to go, as the address is handed on unchanged to environments and clients.
    m_address = QString::fromLocal8Bit(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

void PrivateBus::stop()
{
    // Mocks are clients of the daemon and end before it. Clearing the list destroys their QProcess
    // objects, which waits for any that had to be killed.
    for (auto& mock : m_mocks) {
        mock->terminate();
        if (!mock->waitForFinished(3000))
            mock->kill();
    }
    m_mocks.clear();
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
}

void PrivateBus::exportEnvironment() const
{
    // Call this before the first use of Qt's shared session or system connection, which is opened
    // once per process.
    qputenv(m_kind == Kind::session ? "DBUS_SESSION_BUS_ADDRESS" : "DBUS_SYSTEM_BUS_ADDRESS", m_address.toLocal8Bit());
}

// `busName` must be the name the template itself claims: it is not passed to the mock, only waited
// for.
bool PrivateBus::startTemplate(const QString& name, const QString& busName, const QString& parametersJson)
{
    QStringList args = {QStringLiteral("--template"), name};
    if (!parametersJson.isEmpty())
        args << QStringLiteral("--parameters") << parametersJson;
    return startMockProcess(args, busName);
}

// Returns the mock's process id, or 0 if it did not come up.
qint64 PrivateBus::startMock(const QString& busName, const QString& path, const QString& interface)
{
    if (!startMockProcess({busName, path, interface}, busName))
        return 0;
    // A successful start has just appended the mock, so the last entry is this one.
    return m_mocks.back()->processId();
}

// Returns true only once `busName` has an owner, so a test can call the mock straight away.
bool PrivateBus::startMockProcess(const QStringList& mockArguments, const QString& busName)
{
    // Held locally until it is ready; a mock that fails is not added to `m_mocks`.
    auto mock = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The address is given to the children directly, so mocks work without `exportEnvironment`.
    // The probe below uses the same environment and so asks the same bus.
    env.insert(m_kind == Kind::session ? QStringLiteral("DBUS_SESSION_BUS_ADDRESS")
                                       : QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
        m_address);
    mock->setProcessEnvironment(env);
    const QStringList args = QStringList{QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                 m_kind == Kind::session ? QStringLiteral("--session") : QStringLiteral("--system")}
        + mockArguments;
    // Debian's interpreter has the dbusmock module; one earlier on PATH may not.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                             : QStringLiteral("python3");
    mock->start(python, args);
    if (!mock->waitForStarted(5000)) {
        m_error = mock->errorString();
        return false;
    }
    const bool owned = waitUntil(
        [&] {
            // A separate client asks the bus, which opens no connection in this process. The reply
            // contains "boolean true" once the name is owned.
            QProcess probe;
            probe.setProcessEnvironment(env);
            probe.start(QStringLiteral("dbus-send"),
                {m_kind == Kind::session ? QStringLiteral("--session") : QStringLiteral("--system"),
                    QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                    QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                    QStringLiteral("string:") + busName});
            probe.waitForFinished(2000);
            return QString::fromLocal8Bit(probe.readAllStandardOutput()).contains(QStringLiteral("boolean true"));
        },
        10000);
    if (!owned) {
        // The error output is collected before the mock is killed and dropped.
        m_error = QStringLiteral("dbusmock for %1 did not start: %2")
                      .arg(busName, QString::fromLocal8Bit(mock->readAllStandardError()));
        mock->kill();
        mock->waitForFinished(3000);
        return false;
    }
    m_mocks.push_back(std::move(mock));
    return true;
}

PrivateDisplay::~PrivateDisplay()
{
    stop();
}

// `size` is width by height without depth: "1280x800" becomes the screen "1280x800x24".
bool PrivateDisplay::start(const QString& size)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("Xvfb is not installed");
        return false;
    }
    // The server picks a free display number itself and prints it on the given descriptor.
    m_server.start(program,
        {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            size + QStringLiteral("x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset")});
    if (!m_server.waitForStarted(5000)) {
        m_error = m_server.errorString();
        return false;
    }
    // Read by blocking waits too: a benchmark starts its display before any application exists.
    const auto answered = [this] {
        // Waits only while the server lives, so an early exit ends the polling instead of using up
        // the full 10 s.
        if (!m_server.canReadLine() && m_server.state() != QProcess::NotRunning)
            m_server.waitForReadyRead(50);
        return m_server.canReadLine() || m_server.state() == QProcess::NotRunning;
    };
    // `answered` is also true when the server has exited, so the line is checked again to tell
    // success from that.
    if (!QTest::qWaitFor(answered, 10000) || !m_server.canReadLine()) {
        m_error = QStringLiteral("Xvfb did not start: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
        stop();
        return false;
    }
    // A printed "99\n" becomes the display name ":99".
    m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine()).trimmed();
    return true;
}

// Needs a successful `start` first, since the environment takes its display name from there.
bool PrivateDisplay::startWindowManager()
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("openbox is not installed");
        return false;
    }
    m_windowManager.setProcessEnvironment(environment());
    m_windowManager.start(program, {QStringLiteral("--sm-disable")});
    if (!m_windowManager.waitForStarted(5000)) {
        m_error = m_windowManager.errorString();
        return false;
    }
    // openbox names its check window on the root as it takes the screen, but windows mapped before
    // it has published its work area can go unmanaged; the work area ends its start-up.
    const bool managing = QTest::qWaitFor(
        [this] {
            QString out;
            // `xprop` can succeed while a property is absent, so the exit code is not enough; the
            // text must show a window id and a typed work area.
            return run(QStringLiteral("xprop"),
                       {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK"),
                           QStringLiteral("_NET_WORKAREA")},
                       &out)
                == 0
                && out.contains(QStringLiteral("window id")) && out.contains(QStringLiteral("_NET_WORKAREA(CARDINAL)"));
        },
        10000);
    // A window manager that started but did not take the screen keeps running until `stop`.
    if (!managing)
        m_error = QStringLiteral("openbox did not take the screen: ")
            + QString::fromLocal8Bit(m_windowManager.readAllStandardError());
    return managing;
}

void PrivateDisplay::stop()
{
    // The window manager is a client of the server, so it ends while its display still exists.
    stopProcess(m_windowManager);
    stopProcess(m_server);
}

QProcessEnvironment PrivateDisplay::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_name);
    // Toolkits that prefer Wayland would otherwise open on the outer session rather than on this
    // display.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

int PrivateDisplay::run(const QString& program, const QStringList& arguments, QString* output) const
{
    return runClient(environment(), program, arguments, output);
}

PrivateWeston::~PrivateWeston()
{
    stop();
}

bool PrivateWeston::start(int width, int height)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("weston"));
    // Xwayland is checked as well because `--xwayland` makes weston launch it, and the start-up
    // wait depends on its display.
    if (program.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("Xwayland")).isEmpty()) {
        m_error = QStringLiteral("weston or Xwayland is not installed");
        return false;
    }
    // The runtime folder holds the compositor's socket, which the standards want private.
    QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    // Inherited display variables would point the compositor at the session the tests run in.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"})
        env.remove(QString::fromLatin1(name));
    m_server.setProcessEnvironment(env);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // Both streams go to a file, so no pipe has to be drained while weston runs; the display is
    // read from its separate log.
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("weston.out")));
    m_server.start(program,
        {QStringLiteral("--backend=headless-backend.so"), QStringLiteral("--xwayland"),
            QStringLiteral("--socket=wayland-vesk"), QStringLiteral("--width=%1").arg(width),
            QStringLiteral("--height=%1").arg(height), QStringLiteral("--idle-time=0"),
            QStringLiteral("--log=") + m_dir.filePath(QStringLiteral("weston.log"))});
    if (!m_server.waitForStarted(5000)) {
        m_error = m_server.errorString();
        return false;
    }
    // weston names the display its X server listens on once it has made the socket.
    static const QRegularExpression listening(QStringLiteral("xserver listening on display (:[0-9]+)"));
    // Declared outside the lambda so that the match from the last poll is still there afterwards.
    QRegularExpressionMatch found;
    const bool up = waitUntil(
        [&] {
            // The whole log is read again on each poll, so a line that was half written last time
            // is matched later.
            found = listening.match(log());
            return found.hasMatch() || m_server.state() == QProcess::NotRunning;
        },
        15000);
    // The wait also ends when weston exits, so only a match counts as success.
    if (!up || !found.hasMatch()) {
        m_error = QStringLiteral("weston gave no X display: ") + log();
        stop();
        return false;
    }
    // "xserver listening on display :1" gives ":1".
    m_display = found.captured(1);
    return true;
}

void PrivateWeston::stop()
{
    stopProcess(m_server);
}

QString PrivateWeston::waylandDisplay() const
{
    // Wayland clients accept an absolute path here, so they find the socket without sharing
    // weston's runtime folder. The file name must equal the `--socket` option in `start`.
    return m_dir.filePath(QStringLiteral("wayland-vesk"));
}

QString PrivateWeston::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("weston.log")));
    // A log that does not exist yet reads as empty, which simply means no match so far.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QProcessEnvironment PrivateWeston::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Both names are set, so X and Wayland clients can each reach this compositor.
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), waylandDisplay());
    env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    return env;
}

int PrivateWeston::run(const QString& program, const QStringList& arguments, QString* output) const
{
    return runClient(environment(), program, arguments, output);
}

bool isDisplayChild()
{
    // The child runs the same test as its parent, so a test has to branch on this or the child
    // would start another child.
    return qEnvironmentVariableIsSet(displayChildMark);
}

void runInDisplayChild(const PrivateDisplay& display, const QProcessEnvironment& extra)
{
    QProcessEnvironment env = display.environment();
    // `extra` overrides the display's values, but the platform and the child mark are set
    // afterwards and win over both.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    runInDisplayChild(env);
}

void runInDisplayChild(const QProcessEnvironment& display)
{
    // Null outside a running test, so this must be called from within one.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite "Clip" and test "Opens" give "Clip.Opens", which selects just that test.
    const QString filter =
        QString::fromUtf8(test->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(test->name());
    QProcessEnvironment env = display;
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QString::fromLatin1(displayChildMark), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filter});
    const bool finished = child.waitForFinished(90000);
    if (!finished) {
        child.kill();
        child.waitForFinished(3000);
    }
    const QString output = QString::fromLocal8Bit(child.readAll());
    // Exit code 0 is not enough: a filter that matches nothing or a skipped test also exits with
    // 0. The summary must say that one test passed, so a skip in the child fails the parent.
    const bool passed = finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
        && output.contains(QStringLiteral("[  PASSED  ] 1 test"));
    // This failure is not fatal, so the calling test continues after it.
    if (!passed)
        ADD_FAILURE() << (finished ? "" : "the display child did not finish\n") << output.toStdString();
}

int runXClient(const QString& program, const QStringList& arguments, QString* output)
{
    // Uses the display this process was started with, so inside a display child it reaches the
    // private one.
    return runClient(QProcessEnvironment::systemEnvironment(), program, arguments, output);
}

} // namespace vesk::test
