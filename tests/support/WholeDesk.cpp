/*
 * Runs the built programs as one desk on a private display, message bus, sound server and calendar
 * store, disturbs them and checks that they recover. start() brings up the servers, then the
 * player, then writes the settings, and only then launches the programs, which find all of it in
 * place. After that a test can call disturb() and survival() in turn, and pass the process ids
 * from programs() to figures(). Functions that return a QString report failure with a reason and
 * success with an empty string. quit() ends the programs, and the destructor calls it before it
 * stops the services they use.
 */
#include "tests/support/WholeDesk.h"

#include "app/bar/DesktopBarConfiguration.h"
#include "app/bar/DesktopBarController.h"
#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/DesktopMusicStore.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchLayouts.h"
#include "app/pet/CompanionPreferences.h"
#include "app/pet/DeskCompanion.h"
#include "platform/clock/SystemClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/Messages.h"
#include "platform/widgets/host/PlacedWidget.h"
#include "platform/widgets/host/WidgetStore.h"
#include "shared/Json.h"
#include "shared/NotchPresets.h"
#include "shared/VeskSnapshot.h"
#include "tests/music/PlayerFiles.h"
#include "tests/support/ShownWindows.h"
#include "tests/support/TestEnvironment.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>
#include <QUuid>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace vesk::test {

namespace {

// In milliseconds, and for one wait, not for a whole check: a check that waits for four windows in
// turn can take two minutes before it fails.
constexpr int deadline = 30'000;
const QString mainIdentifier = QStringLiteral("gr.marovin.vesk");
const QString widgetIdentifier = QStringLiteral("gr.marovin.vesk.widget");
// These three are the keys of the maps that programs() and quit() return, so the results of the
// two can be matched by name.
const QString mainName = QStringLiteral("Tallowmere");
const QString helperName = QStringLiteral("Tallowmere Live Music");
const QString hostName = QStringLiteral("widget host");

QString bundle(const char* path)
{
    return QStringLiteral(VESK_BUNDLE_DIR) + QLatin1String(path);
}

// Makes the parent folders as needed and counts a short write as a failure.
bool write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool alive(qint64 pid)
{
    // Signal 0 only asks whether the process exists. The test for a positive pid comes first
    // because kill() takes 0 and negative numbers as process groups. A zombie still accepts the
    // signal but has no executable behind /proc/N/exe, so it counts as dead.
    return pid > 0 && ::kill(pid_t(pid), 0) == 0 && QFile::exists(QStringLiteral("/proc/%1/exe").arg(pid));
}

// Waits for another process's pid to go; it is not our child, so there is no exit status to read.
bool gone(qint64 pid, int milliseconds)
{
    return QTest::qWaitFor(
        [&] {
            // The state letter follows the command's closing parenthesis, as in "123 (name) Z 1".
            // A file that cannot be opened means the process has left the table.
            QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
            // A zombie waits for its parent only.
            return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
        },
        milliseconds);
}

// The desk's own endpoints: the built programs' App Group, which the test programs do not carry.
platform::ipc::Endpoint endpoint(const QString& bundleID)
{
    return {qEnvironmentVariable("XDG_RUNTIME_DIR"), QStringLiteral(VESK_APP_GROUP), bundleID};
}

// An empty result means a good answer. A program that does not listen is told apart from one that
// was reached but failed or refused; for those the reply's own error is used if it has one.
QString answer(const platform::ipc::Delivery& delivery)
{
    if (delivery.status == platform::ipc::Delivery::Status::noServer)
        return QStringLiteral("nothing listens");
    if (delivery.status == platform::ipc::Delivery::Status::failed || !delivery.reply.ok())
        return delivery.reply.error.value_or(QStringLiteral("no answer"));
    return {};
}

// Why the program at `at` gave no good answer to `ask`, asked again until it does (a program started
// again listens once it has set up) or the deadline passes; empty once it answered.
QString answered(const platform::ipc::Endpoint& at,
    const std::function<platform::ipc::Delivery(const platform::ipc::LocalClient&)>& ask)
{
    platform::clock::SystemClock clock;
    const platform::ipc::LocalClient client(at, clock);
    QString why;
    // `why` is overwritten on each try, so a timeout reports the latest reason and not the first.
    // The request goes out again on every try, so `ask` should send only what may be repeated.
    if (QTest::qWaitFor([&] { return (why = answer(ask(client))).isEmpty(); }, deadline))
        return {};
    return why;
}

DesktopMusicStore helperStore()
{
    return DesktopMusicStore(VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP)));
}

// A calendar with an event every hour of today and a task list with tasks due today.
QByteArray calendarFile()
{
    // The day is taken once, when the file is built. Hour 9 becomes an event from T090000 to
    // T093000; with no zone in the times they are local, so whatever hour the test runs, one event
    // starts in it.
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tallowmere desk//EN\r\n";
    for (int hour = 0; hour < 24; ++hour) {
        const QByteArray h = QByteArray::number(hour).rightJustified(2, '0');
        ics += "BEGIN:VEVENT\r\nUID:desk-event-" + h + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:" + day.toLatin1() + "T"
            + h + "0000\r\nDTEND:" + day.toLatin1() + "T" + h + "3000\r\nSUMMARY:Meeting " + h + "\r\nEND:VEVENT\r\n";
    }
    return ics + "END:VCALENDAR\r\n";
}

QByteArray taskFile()
{
    const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QByteArray ics = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Tallowmere desk//EN\r\n";
    // The tasks fall due at 10:00, 11:00 and so on to 15:00. 10 + i has two digits throughout, so
    // the hour needs no padding as it does for the events.
    for (int i = 0; i < 6; ++i)
        ics += "BEGIN:VTODO\r\nUID:desk-task-" + QByteArray::number(i)
            + "\r\nDTSTAMP:20260101T000000Z\r\nDUE:" + day.toLatin1() + "T" + QByteArray::number(10 + i)
            + "0000\r\nSUMMARY:Task " + QByteArray::number(i) + "\r\nEND:VTODO\r\n";
    return ics + "END:VCALENDAR\r\n";
}

// The notch layouts: the desk's own one selected, or the built-in "work" one.
NotchPresets layouts(bool ours)
{
    // The desk's layout is in the list either way; `ours` only decides which entry is selected.
    NotchPresets presets;
    presets.saveModules(QStringLiteral("Desk"), {Module::music, Module::weather, Module::reminders, Module::timer});
    if (!ours)
        presets.select(NotchPreset::builtIn().at(1).id);
    return presets;
}

void stop(QProcess& process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // A polite end first, so that the program can clean up, then SIGKILL for one that ignores it.
    // The wait after the kill collects the child, so the QProcess can be started again.
    process.terminate();
    if (!process.waitForFinished(10'000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

} // namespace

const std::vector<WholeDesk::Disturbance>& WholeDesk::disturbances()
{
    // The list is built on the first call and lives as long as the process, so the reference stays
    // valid. A new disturbance has to be added here as well as in name() and disturb(), or tests
    // that walk the list will miss it.
    static const std::vector<Disturbance> all{Disturbance::playerRestarted, Disturbance::soundServerRestarted,
        Disturbance::taskFactoryKilled, Disturbance::screenAddedAndRemoved, Disturbance::helperKilled,
        Disturbance::widgetHostKilled, Disturbance::notchLayoutSwitched};
    return all;
}

QString WholeDesk::name(Disturbance disturbance)
{
    // There is no default case, so a compiler can warn about an enumerator left out. The empty
    // string below is only for a value outside the enum.
    switch (disturbance) {
    case Disturbance::playerRestarted:
        return QStringLiteral("mpv restarted");
    case Disturbance::soundServerRestarted:
        return QStringLiteral("sound server restarted");
    case Disturbance::taskFactoryKilled:
        return QStringLiteral("task store's factory killed");
    case Disturbance::screenAddedAndRemoved:
        return QStringLiteral("screen added and removed");
    case Disturbance::helperKilled:
        return QStringLiteral("helper killed");
    case Disturbance::widgetHostKilled:
        return QStringLiteral("widget host killed");
    case Disturbance::notchLayoutSwitched:
        return QStringLiteral("notch layout switched");
    }
    return {};
}

std::optional<WholeDesk::Figures> WholeDesk::figures(qint64 pid)
{
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    QFile status(proc + QStringLiteral("/status"));
    QFile stat(proc + QStringLiteral("/stat"));
    // Nothing is returned for a process that has already gone, so a caller must not read that as
    // zero usage.
    if (!status.open(QIODevice::ReadOnly) || !stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    Figures f;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   51200 kB" gives the value "51200 kB", and the part before the
        // space is the number.
        const QByteArray value = line.mid(line.indexOf(':') + 1).trimmed();
        if (line.startsWith("VmRSS:"))
            f.rssKB = value.split(' ').front().toDouble();
        else if (line.startsWith("Threads:"))
            f.threads = value.toInt();
    }
    // After the command: utime and stime are fields 14 and 15 of the line.
    const QByteArray line = stat.readAll();
    // The command may itself hold spaces and parentheses, so the split starts after the last ")"
    // and the space behind it. That makes fields[0] the line's third field, and fields[11] and
    // fields[12] the two times. With 100 ticks a second, 250 and 50 ticks come to 3.0 seconds.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 12)
        f.cpuSeconds = double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
    f.descriptors = int(QDir(proc + QStringLiteral("/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    // The process's own status file counts the switches of its main thread only, so the threads
    // are added up one by one. A thread that ends between the listing and the open is skipped, and
    // the counts of ended threads drop out, so the sum can fall between two readings.
    for (const QString& task : QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile taskStatus(proc + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        if (!taskStatus.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& row : taskStatus.readAll().split('\n'))
            if (row.startsWith("voluntary_ctxt_switches:") || row.startsWith("nonvoluntary_ctxt_switches:"))
                f.switches += row.mid(row.indexOf(':') + 1).trimmed().toDouble();
    }
    return f;
}

WholeDesk::WholeDesk() = default;

WholeDesk::~WholeDesk()
{
    // The programs go first, while the display, the bus and the servers still run, so they can
    // shut down in order. The calendar store is tested for because start() may have failed before
    // it was made.
    quit();
    stop(m_mpv);
    stop(m_tray);
    if (m_eds)
        m_eds->stop();
}

QProcessEnvironment WholeDesk::programEnvironment() const
{
    // Built on each call from the current addresses, so the bus has to be started before the first
    // program is. The memory backend of GSettings keeps the programs from reading or changing the
    // desktop settings of whoever runs the tests.
    QProcessEnvironment env = m_display.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("TALLOWMERE_SIMULATE"), QString());
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("PULSE_SERVER"), m_pulse.serverAddress());
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    return env;
}

QString WholeDesk::start()
{
    // Looked up before anything starts, so a missing tool is reported by name at once and not as a
    // window that fails to show half a minute later.
    for (const char* tool : {"Xvfb", "openbox", "tint2", "mpv", "xdotool", "xrandr", "xwininfo", "pactl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            return QLatin1String(tool) + QStringLiteral(" is not installed; scripts/bootstrap installs it");
    }
    if (const QString why = PrivateEds::missing(); !why.isEmpty())
        return why;
    // The size matters further on: openPanel() clicks at the middle of a screen 1920 wide, and the
    // screen disturbance splits it into halves of 960.
    if (!m_display.start(QStringLiteral("1920x1080")) || !m_display.startWindowManager())
        return m_display.error();
    // A panel along the bottom with the tray: the pet walks along it, the tray icon docks in it.
    const QString panelConfig = TestEnvironment::current().home() + QStringLiteral("/tint2rc");
    if (!write(panelConfig,
            "panel_items = TS\npanel_position = bottom center horizontal\npanel_size = 100% 40\n"
            "strut_policy = follow_size\nautohide = 0\n"))
        return QStringLiteral("the panel's configuration could not be written");
    m_tray.setProcessEnvironment(m_display.environment());
    m_tray.setStandardOutputFile(QProcess::nullDevice());
    m_tray.setStandardErrorFile(QProcess::nullDevice());
    m_tray.start(QStringLiteral("tint2"), {QStringLiteral("-c"), panelConfig});
    if (!m_tray.waitForStarted(5000))
        return QStringLiteral("tint2 did not start");
    if (!m_bus.start())
        return m_bus.error();
    // This changes the test process itself, not only its children, so what it opens or starts
    // later with an inherited environment uses the private bus too.
    m_bus.exportEnvironment();
    if (!m_pulse.start())
        return m_pulse.error();
    m_pulse.exportEnvironment();
    // The sources are written before the store is started, so they are there when it loads.
    if (!PrivateEds::addLocalCalendar(QStringLiteral("desk-calendar"), QStringLiteral("Work"), calendarFile())
        || !PrivateEds::addLocalTaskList(QStringLiteral("desk-tasks"), QStringLiteral("Chores"), taskFile()))
        return QStringLiteral("the calendar store's sources could not be written");
    m_eds = std::make_unique<PrivateEds>(m_bus);
    if (!m_eds->start())
        return QStringLiteral("the calendar store did not start");
    // The player runs before the main program does, so there is already music to find at launch.
    if (const QString failed = startPlayer(); !failed.isEmpty())
        return failed;
    if (const QString failed = writeSettings(); !failed.isEmpty())
        return failed;

    // The link opens the dashboard on its music section, as a click on a widget would.
    m_main.setProcessEnvironment(programEnvironment());
    // The program's warnings go to the test's own error output, while its standard output is
    // dropped.
    m_main.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_main.setStandardOutputFile(QProcess::nullDevice());
    m_main.start(bundle("/bin/tallowmere"), {QStringLiteral("telvar-vesk://open/music")});
    if (!m_main.waitForStarted(5000))
        return QStringLiteral("the main program did not start");
    if (!startHost())
        return QStringLiteral("the widget host did not start");

    const QProcessEnvironment display = m_display.environment();
    // Each window is looked for by title and size. The closed notch is accepted at 248 by 32 here,
    // while panelShown() asks for 400 by 100 under the same title. "Desktop Music" is the helper's
    // window, so it also shows that the helper came up.
    const std::vector<std::pair<QString, QSize>> surfaces{{QStringLiteral("Tallowmere Notch"), {248, 32}},
        {QStringLiteral("Tallowmere Desktop Bar"), {1, 1}}, {QStringLiteral("Tallowmere"), {800, 400}},
        {QStringLiteral("Tallowmere Desk Pet"), {1, 1}}, {QStringLiteral("Desktop Music"), {1, 1}}};
    // The windows are awaited one after another, each with the full deadline, and the first one
    // missing ends the start.
    for (const auto& [title, size] : surfaces) {
        if (!QTest::qWaitFor([&] { return shownWindow(display, title, size).has_value(); }, deadline))
            return QStringLiteral("no window \"%1\" shows").arg(title);
    }
    for (const QString& widget : std::as_const(m_widgetNames)) {
        if (!QTest::qWaitFor([&] { return shownWindow(display, widget).has_value(); }, deadline))
            return QStringLiteral("the widget \"%1\" does not show").arg(widget);
    }
    return openPanel();
}

QString WholeDesk::startPlayer()
{
    const QString script = mprisScript();
    if (script.isEmpty())
        return QStringLiteral("mpv-mpris is not installed; scripts/bootstrap installs it");
    // The files are made on the first call; a restarted player gets the same track again, so a
    // change seen after the restart does not come from a different song.
    if (m_track.isEmpty()) {
        const QString album = TestEnvironment::current().makeFolder(QStringLiteral("album"));
        m_track = album + QStringLiteral("/tone.wav");
        if (!write(m_track,
                toneWav(300, QStringLiteral("Desk Song"), QStringLiteral("Desk Artist"), QStringLiteral("Desk Album")))
            || !write(album + QStringLiteral("/cover.jpg"), solidJpeg(600)))
            return QStringLiteral("the track could not be written");
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_bus.address());
    env.insert(QStringLiteral("PULSE_SERVER"), m_pulse.serverAddress());
    m_mpv.setProcessEnvironment(env);
    m_mpv.setStandardOutputFile(QProcess::nullDevice());
    m_mpv.setStandardErrorFile(QProcess::nullDevice());
    // The script puts the player on the session bus as an MPRIS player, which is how other
    // programs see and control it. --no-config shuts out the user's own mpv settings, and --loop
    // keeps the track going in runs longer than it lasts.
    m_mpv.start(QStringLiteral("mpv"),
        {QStringLiteral("--no-config"), QStringLiteral("--script=") + script, QStringLiteral("--no-video"),
            QStringLiteral("--ao=pulse"), QStringLiteral("--no-terminal"), QStringLiteral("--loop"), m_track});
    return m_mpv.waitForStarted(5000) ? QString() : QStringLiteral("mpv did not start");
}

QString WholeDesk::writeSettings()
{
    const auto& home = TestEnvironment::current();
    write(home.configHome() + QStringLiteral("/mimeapps.list"), "[Default Applications]\naudio/x-wav=mpv.desktop\n");
    // Opened under the main program's identifier, so what this process writes here is what that
    // program reads at launch. It has to be done before the program starts.
    const auto defaults = platform::defaults::Defaults::standard(mainIdentifier);
    DesktopBarConfiguration bar;
    bar.enabled = true;
    defaults->setData(DesktopBarController::key, encode(bar));
    CompanionPreferences pet;
    pet.enabled = true;
    defaults->setData(DeskCompanion::settingsKey, encode(pet));
    defaults->setData(NotchLayouts::presetsKey, encode(layouts(true)));
    {
        // A cycle started now; the program takes it over and keeps it running.
        platform::clock::SystemClock clock;
        // The controller lives in this block only, so it is gone before the main program opens the
        // same settings and there are not two of them driving one cycle.
        FocusCycleController focus(*defaults, clock, FocusCycleController::defaultKey, std::nullopt, false);
        if (!focus.startCycle())
            return QStringLiteral("no focus cycle could be started");
    }

    const DesktopMusicStore player = helperStore();
    if (!player.write(true, DesktopMusicStore::Key::enabled)
        || !player.write(DesktopMusicLayout::horizontal, DesktopMusicStore::Key::layout))
        return QStringLiteral("the desktop player's settings could not be written");

    // The widgets the plug-in offers among those a user would place side by side.
    QProcess list;
    // Listing needs no window, and the offscreen platform lets the host run without a display.
    QProcessEnvironment offscreen = QProcessEnvironment::systemEnvironment();
    offscreen.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    list.setProcessEnvironment(offscreen);
    list.start(bundle("/lib/tallowmere/tallowmere-widget-host"), {QStringLiteral("--list")});
    if (!list.waitForFinished(20'000) || list.exitCode() != 0)
        return QStringLiteral("the widget host does not list its widgets");
    std::map<QString, QString> offered;
    for (const QString& line : QString::fromUtf8(list.readAllStandardOutput()).split(u'\n')) {
        // "widget: vesk.clock Desk Clock" gives the kind vesk.clock and the name "Desk Clock";
        // everything after the second space is kept, so names may hold spaces.
        if (line.startsWith(QStringLiteral("widget: ")))
            offered[line.section(u' ', 1, 1)] = line.section(u' ', 2);
    }
    std::vector<platform::widgets::PlacedWidget> placed;
    // Four widgets land at x 80, 300, 520 and 740. A kind that is not offered is skipped without
    // moving x on, so it leaves no gap in the row.
    double x = 80;
    for (const char* kind : {"vesk.clock", "vesk.overview", "vesk.music", "vesk.calendar"}) {
        const auto found = offered.find(QLatin1String(kind));
        if (found == offered.end())
            continue;
        placed.push_back({QUuid::createUuid(), found->first, QStringLiteral("small"), QString(), Point{x, 120}, {}});
        // start() and survival() later look for windows with these names as titles.
        m_widgetNames.push_back(found->second);
        x += 220;
    }
    platform::widgets::WidgetStore store(
        home.configHome() + QStringLiteral("/") + widgetIdentifier + QStringLiteral("/widgets.json"));
    // One widget alone is not accepted as a desk. The count is tested first, so a row that is too
    // short is not saved.
    if (placed.size() < 2 || !store.save(placed))
        return QStringLiteral("the widgets could not be placed");
    return {};
}

bool WholeDesk::startHost()
{
    m_host.setProcessEnvironment(programEnvironment());
    m_host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_host.setStandardOutputFile(QProcess::nullDevice());
    m_host.start(bundle("/lib/tallowmere/tallowmere-widget-host"), {});
    // Only tells that the process was launched. Callers wait for its windows or its answers
    // separately.
    return m_host.waitForStarted(5000);
}

qint64 WholeDesk::helperPid() const
{
    // Found as the programs find their helper: by its executable, and by this desk's home, since other
    // desks on the machine run the same build.
    const QString helper = QFileInfo(bundle("/lib/tallowmere/tallowmere-live-music")).canonicalFilePath();
    const QByteArray home = "HOME=" + QFile::encodeName(TestEnvironment::current().home());
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // /proc also holds folders such as "sys" that are no processes; their names do not parse
        // as numbers.
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != helper)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        // The environment is a list of entries with a zero byte between them. Whole entries are
        // compared, so HOME=/tmp/a does not match a desk whose home is /tmp/ab. A result of 0
        // means that no helper runs.
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(home) && alive(pid))
            return pid;
    }
    return 0;
}

bool WholeDesk::panelShown() const
{
    // A single look without waiting; callers that expect a change poll it.
    return shownWindow(m_display.environment(), QStringLiteral("Tallowmere Notch"), QSize(400, 100)).has_value();
}

QString WholeDesk::openPanel()
{
    // An open panel is left alone, so this can be called after every disturbance without clicking
    // it a second time.
    if (panelShown())
        return {};
    // A click on the strip at the top of the screen's middle pins the panel open.
    if (m_display.run(QStringLiteral("xdotool"),
            {QStringLiteral("mousemove"), QStringLiteral("960"), QStringLiteral("16"), QStringLiteral("click"),
                QStringLiteral("1")})
        != 0)
        return QStringLiteral("xdotool could not click the strip");
    return QTest::qWaitFor([&] { return panelShown(); }, deadline) ? QString()
                                                                   : QStringLiteral("the panel does not open");
}

QString WholeDesk::disturb(Disturbance disturbance)
{
    // Needs a desk that start() brought up in full. Most cases put back what they broke before
    // they return; a killed helper is left for the main program to replace, and survival() waits
    // for that.
    switch (disturbance) {
    case Disturbance::playerRestarted:
        stop(m_mpv);
        return startPlayer();
    case Disturbance::soundServerRestarted:
        m_pulse.stop();
        // The programs got the server's address once, in their environment, so they can reconnect
        // only because the restarted server keeps it.
        return m_pulse.start() ? QString() : m_pulse.error();
    case Disturbance::taskFactoryKilled:
        m_eds->killFactory();
        return m_eds->restartFactory() ? QString() : QStringLiteral("the calendar store's factory did not restart");
    case Disturbance::screenAddedAndRemoved: {
        // The output's left half becomes the first monitor and the right half a second one; then both
        // go and the output is one monitor again.
        const auto xrandr = [&](const QStringList& arguments) {
            return m_display.run(QStringLiteral("xrandr"), arguments) == 0;
        };
        // "960/250x1080/280+960+0" reads as 960 pixels on 250 mm wide, 1080 pixels on 280 mm high,
        // placed at x 960. The star makes the first monitor the primary one and is not part of its
        // name, so it is removed below as DESK-1. The second monitor has no output of its own,
        // hence "none".
        if (!xrandr({QStringLiteral("--setmonitor"), QStringLiteral("*DESK-1"), QStringLiteral("960/250x1080/280+0+0"),
                QStringLiteral("screen")})
            || !xrandr({QStringLiteral("--setmonitor"), QStringLiteral("DESK-2"),
                QStringLiteral("960/250x1080/280+960+0"), QStringLiteral("none")}))
            return QStringLiteral("xrandr could not add a monitor");
        QTest::qWait(5000); // every program lays out on two screens
        if (!xrandr({QStringLiteral("--delmonitor"), QStringLiteral("DESK-2")})
            || !xrandr({QStringLiteral("--delmonitor"), QStringLiteral("DESK-1")}))
            return QStringLiteral("xrandr could not remove the monitors");
        return {};
    }
    case Disturbance::helperKilled: {
        const qint64 pid = helperPid();
        // Without this test the next line would be kill(0, SIGKILL), which hits the test's own
        // process group.
        if (!pid)
            return QStringLiteral("no helper runs");
        ::kill(pid_t(pid), SIGKILL);
        return gone(pid, 10'000) ? QString() : QStringLiteral("the helper outlived SIGKILL");
    }
    case Disturbance::widgetHostKilled:
        m_host.kill();
        // The old process has to be collected before startHost(), because a QProcess that is still
        // running refuses to start again.
        m_host.waitForFinished(10'000);
        // The session starts it again, as its login item does.
        return startHost() ? QString() : QStringLiteral("the widget host did not start again");
    case Disturbance::notchLayoutSwitched: {
        // Another program writing the setting, as the layout menu of a second copy would.
        const auto defaults = platform::defaults::Defaults::standard(mainIdentifier);
        const auto current = defaults->data(NotchLayouts::presetsKey);
        auto presets = current ? decode<NotchPresets>(*current) : std::nullopt;
        if (!presets)
            return QStringLiteral("the notch layouts do not decode");
        // The selection is remembered so that the desk ends on the layout it began with. The pause
        // between the two writes gives the main program time to lay out the other one; without it
        // both changes could be taken as none.
        const auto ours = presets->selectedID;
        presets->select(NotchPreset::builtIn().at(1).id);
        defaults->setData(NotchLayouts::presetsKey, encode(*presets));
        QTest::qWait(3000);
        presets->select(ours);
        defaults->setData(NotchLayouts::presetsKey, encode(*presets));
        return {};
    }
    }
    return QStringLiteral("unknown disturbance");
}

QString WholeDesk::survival()
{
    // Failures are gathered and not returned at the first, so one call tells everything that is
    // wrong, one reason to a line.
    QStringList failed;
    if (m_main.state() != QProcess::Running)
        failed << QStringLiteral("the main program ended (%1)").arg(m_main.exitCode());
    else if (const QString why = answered(endpoint(mainIdentifier),
                 [](const platform::ipc::LocalClient& client) {
                     // Opening a link that is already open is a request that can be repeated,
                     // which answered() relies on.
                     return client.send(platform::ipc::OpenRequest{QStringLiteral("telvar-vesk://open/music")});
                 });
             !why.isEmpty())
        failed << QStringLiteral("the main program does not answer: ") + why;

    if (m_host.state() != QProcess::Running)
        failed << QStringLiteral("the widget host ended (%1)").arg(m_host.exitCode());
    else if (const QString why = answered(endpoint(widgetIdentifier),
                 [](const platform::ipc::LocalClient& client) { return client.send(platform::ipc::ReloadRequest{}); });
             !why.isEmpty())
        failed << QStringLiteral("the widget host does not reload: ") + why;
    const QProcessEnvironment display = m_display.environment();
    for (const QString& widget : std::as_const(m_widgetNames)) {
        // Answering a reload does not prove that a window is on the screen, so each widget is
        // looked for as well.
        if (!QTest::qWaitFor([&] { return shownWindow(display, widget).has_value(); }, deadline))
            failed << QStringLiteral("the widget \"%1\" does not show").arg(widget);
    }

    // The main program starts the helper again while the player is on.
    if (!QTest::qWaitFor([&] { return helperPid() != 0; }, deadline))
        failed << QStringLiteral("no helper runs");
    else if (!QTest::qWaitFor(
                 [&] { return shownWindow(display, QStringLiteral("Desktop Music")).has_value(); }, deadline))
        failed << QStringLiteral("the desktop player does not show");

    // A main program that has ended was reported above; looking for its windows would only add
    // timeouts to that.
    if (m_main.state() == QProcess::Running) {
        if (const QString why = openPanel(); !why.isEmpty())
            failed << why;
        for (const QString& title : {QStringLiteral("Tallowmere Desktop Bar"), QStringLiteral("Tallowmere Desk Pet")})
            if (!QTest::qWaitFor([&] { return shownWindow(display, title).has_value(); }, deadline))
                failed << QStringLiteral("no window \"%1\" shows").arg(title);
    }
    return failed.join(u'\n');
}

std::map<QString, qint64> WholeDesk::programs() const
{
    // Programs that are not running are left out. The ids change when a disturbance restarts a
    // program, so they should be asked for again after each one.
    std::map<QString, qint64> running;
    if (m_main.state() == QProcess::Running)
        running[mainName] = m_main.processId();
    if (const qint64 helper = helperPid())
        running[helperName] = helper;
    if (m_host.state() == QProcess::Running)
        running[hostName] = m_host.processId();
    return running;
}

std::map<QString, int> WholeDesk::quit()
{
    std::map<QString, int> statuses;
    // Read before the main program is told to end, so that the helper it leaves behind can still
    // be found and ended below.
    const qint64 helper = helperPid();
    for (auto [name, process] : {std::pair{mainName, &m_main}, std::pair{hostName, &m_host}}) {
        if (process->state() == QProcess::NotRunning)
            continue;
        ::kill(pid_t(process->processId()), SIGTERM);
        const bool ended = process->waitForFinished(15'000);
        // -1 stands for a program that crashed, was ended by the signal itself or ran past the 15
        // seconds; a program gets its own exit code here only if it handles SIGTERM and leaves
        // normally. One that was not running has no entry, so a second call to quit() is harmless.
        statuses[name] = ended && process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
        if (!ended) {
            process->kill();
            process->waitForFinished(3000);
        }
    }
    // The helper ends when the main program switches the player off, or when asked.
    if (alive(helper)) {
        ::kill(pid_t(helper), SIGTERM);
        // The helper is not a child of this process, so its real exit code cannot be read; 0 only
        // says that it went in time. A helper that had already ended with the main program gets no
        // entry.
        statuses[helperName] = gone(helper, 15'000) ? 0 : -1;
        if (alive(helper))
            ::kill(pid_t(helper), SIGKILL);
    }
    return statuses;
}

} // namespace vesk::test
