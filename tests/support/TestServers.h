#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace vesk::test {

// A PulseAudio server of the test's own: private runtime folder, native protocol, null sinks. It runs
// as whoever runs the tests, root included. The address stays the same across stop and start, so a
// test can stop the server and start it again.
class PrivatePulseServer {
public:
    struct NullSink {
        QString name;
        QString description; // the sink's name when empty
    };

    explicit PrivatePulseServer(QStringList nullSinks = {QStringLiteral("vesk_null_a"), QStringLiteral("vesk_null_b")});
    explicit PrivatePulseServer(std::vector<NullSink> nullSinks);
    ~PrivatePulseServer();

    // Starts the server and waits until it answers; false (with `error()`) when it cannot.
    bool start();
    // Ends the server and waits until it is gone.
    void stop();
    bool running() const;
    qint64 processId() const { return m_process.processId(); }

    QString serverAddress() const; // for PULSE_SERVER
    QString error() const { return m_error; }
    // Runs pactl against this server; the exit code, with stdout in `output`.
    int pactl(const QStringList& arguments, QString* output = nullptr) const;
    // Points this process's libpulse clients at the server.
    void exportEnvironment() const;
    // Loads one more null sink; its module index, or -1.
    int addNullSink(const NullSink& sink) const;

    // The module argument that makes a null sink.
    static QString nullSinkArguments(const NullSink& sink);

private:
    std::vector<NullSink> m_sinks;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
};

// A private message bus: dbus-daemon with its own address, and python3-dbusmock templates on it.
class PrivateBus {
public:
    enum class Kind { session, system };
    explicit PrivateBus(Kind kind = Kind::session);
    ~PrivateBus();

    bool start();
    void stop();
    QString address() const { return m_address; }
    QString error() const { return m_error; }
    // Sets DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS of this process to the bus.
    void exportEnvironment() const;
    // Starts a dbusmock template ("upower", "logind", "networkmanager", "bluez5") on the bus and
    // waits until its name is owned.
    bool startTemplate(const QString& name, const QString& busName, const QString& parametersJson = {});
    // Starts a bare dbusmock object (`path`, main `interface`) that owns `busName`; the mock's
    // process id, or 0 (with `error()`).
    qint64 startMock(const QString& busName, const QString& path, const QString& interface);

private:
    bool startMockProcess(const QStringList& mockArguments, const QString& busName);

    Kind m_kind;
    QTemporaryDir m_dir;
    QProcess m_daemon;
    std::vector<std::unique_ptr<QProcess>> m_mocks;
    QString m_address;
    QString m_error;
};

// A private X server (Xvfb) on a free display number, kept from resetting so that monitors set with
// xrandr stay, and a window manager (openbox) on demand.
class PrivateDisplay {
public:
    PrivateDisplay() = default;
    ~PrivateDisplay();

    // Starts the server with one screen of `size` pixels; false (with `error()`) when it cannot.
    bool start(const QString& size = QStringLiteral("3200x2000"));
    // Starts openbox and waits until it manages the screen.
    bool startWindowManager();
    void stop();

    QString name() const { return m_name; } // ":N"
    QString error() const { return m_error; }
    QProcessEnvironment environment() const;
    // Runs an X client (xrandr, xprop) on this display; the exit code, with stdout in `output`.
    int run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;

private:
    QProcess m_server;
    QProcess m_windowManager;
    QString m_name;
    QString m_error;
};

// A Wayland session of the test's own: weston's headless backend with XWayland, in a private runtime
// folder, as a Wayland desktop serves X programs. XWayland starts on the first X client.
class PrivateWeston {
public:
    PrivateWeston() = default;
    ~PrivateWeston();

    // Starts weston with one output of `width` by `height` pixels and waits until its X display
    // listens; false (with `error()`) when it cannot.
    bool start(int width = 1920, int height = 1080);
    void stop();
    bool running() const { return m_server.state() == QProcess::Running; }

    QString displayName() const { return m_display; } // the X display, ":N"
    QString waylandDisplay() const;                   // the compositor's socket, an absolute path
    QString error() const { return m_error; }
    // A session's environment: DISPLAY, WAYLAND_DISPLAY and XDG_SESSION_TYPE=wayland.
    QProcessEnvironment environment() const;
    // Runs an X client (xrandr, xwininfo) on the X display; the exit code, with stdout in `output`.
    int run(const QString& program, const QStringList& arguments, QString* output = nullptr) const;
    // What weston logged so far.
    QString log() const;

private:
    QTemporaryDir m_dir;
    QProcess m_server;
    QString m_display;
    QString m_error;
};

// Tests of the X11 backends need Qt's xcb platform, which a process picks once, before any test runs.
// Such a test starts its display, then runs itself again in a child process on that display:
// `isDisplayChild()` tells the two apart, `runInDisplayChild` runs the child and reports its failures.
bool isDisplayChild();
void runInDisplayChild(const PrivateDisplay& display, const QProcessEnvironment& extra = {});
// The same on a display another server gives: `display` names it (DISPLAY and what goes with it).
void runInDisplayChild(const QProcessEnvironment& display);
// Runs an X client on the display this process uses (in a display child).
int runXClient(const QString& program, const QStringList& arguments, QString* output = nullptr);

} // namespace vesk::test
