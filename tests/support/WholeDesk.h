#pragma once

// Everything a user can show at once, on a desktop of its own: Xvfb with openbox and a panel with a
// tray (tint2), a session bus, a sound server, mpv playing a looping track over MPRIS, and the
// calendar store with a calendar and a task list. On it the built programs: the main program with its notch panel pinned
// on a layout of music, weather, reminders and the timer, a focus cycle running, the Desktop Bar,
// the desk pet and the dashboard on its music section; the desktop player in its Studio layout; the
// widget host with the clock, the overview and whichever music and calendar widgets the plug-in
// offers. The soak benchmark and its short test drive it from outside, as a user's session would.
#include "tests/support/PrivateEds.h"
#include "tests/support/TestServers.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vesk::test {

class WholeDesk {
public:
    // What can happen to a desk that runs for hours, one at a time.
    enum class Disturbance {
        playerRestarted,       // mpv quits and starts again
        soundServerRestarted,  // the sound server goes away and comes back
        taskFactoryKilled,     // the calendar store's factory crashes and is started again
        screenAddedAndRemoved, // a monitor appears beside the first and goes again
        helperKilled,          // the desktop player's helper is killed
        widgetHostKilled,      // the widget host is killed and started again
        notchLayoutSwitched,   // another notch layout is chosen, then the first again
    };
    static const std::vector<Disturbance>& disturbances();
    static QString name(Disturbance disturbance);

    // What /proc tells of one process. Switches count every thread's context switches so far.
    struct Figures {
        double rssKB = 0;
        double cpuSeconds = 0;
        int descriptors = 0;
        int threads = 0;
        double switches = 0;
    };
    static std::optional<Figures> figures(qint64 pid);

    WholeDesk();
    ~WholeDesk();
    WholeDesk(const WholeDesk&) = delete;
    WholeDesk& operator=(const WholeDesk&) = delete;

    // Why the desk is not complete, or empty once every server runs and every surface shows.
    QString start();
    // Empty once the disturbance happened and the desk's servers are back; else what failed.
    QString disturb(Disturbance disturbance);
    // Empty when the desk survived: each program runs and answers on its socket, the panel opens, the
    // widgets reload and show, the player shows; else each thing that failed, one a line.
    QString survival();

    // The programs by name ("Tallowmere", "Tallowmere Live Music", "widget host"), those running now.
    std::map<QString, qint64> programs() const;
    // Ends the programs, asking first; each one's exit status, -1 for a crash or a hang.
    std::map<QString, int> quit();

private:
    QString writeSettings();
    QString startPlayer();
    bool startHost();
    qint64 helperPid() const;
    bool panelShown() const;
    QString openPanel();
    QProcessEnvironment programEnvironment() const;

    PrivateDisplay m_display;
    PrivateBus m_bus;
    PrivatePulseServer m_pulse{QStringList{QStringLiteral("vesk_null_desk")}};
    std::unique_ptr<PrivateEds> m_eds;
    QProcess m_tray;
    QProcess m_mpv;
    QProcess m_main;
    QProcess m_host;
    QStringList m_widgetNames;
    QString m_track;
};

} // namespace vesk::test
