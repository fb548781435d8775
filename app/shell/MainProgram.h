#pragma once

#include "platform/services/Services.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

namespace vesk {

class VeskApp;

// The main program's composition root: every platform area on the backend the environment asks
// for, the process-wide services, the entry type and the program's socket.
class MainProgram final {
public:
    struct Environment {
        platform::Services services;
        // The login item, or a program that starts this one only to deliver a request, asked for a
        // launch that shows nothing.
        bool withoutDashboard = false;
        // Deep links given as arguments (the desktop entry passes the link it was opened with).
        std::vector<QUrl> links;
        // The desktop started the program at sign-in: no dashboard and no taskbar entry.
        bool startedAtLogin = false;

        static Environment fromProcess(const QStringList& arguments);

        // What a second start sends for its links: only the first module link. The running
        // instance answers only the first of a list, and one request per link would let the last
        // one win.
        std::vector<QUrl> handedOverLinks() const;
        // Whether a second start asks for a reopen: only a plain start does. A marked one was made
        // by the login item or by a program delivering an intent, and must not bring the
        // dashboard up.
        bool handsOverReopen() const { return links.empty() && !withoutDashboard; }
    };

    explicit MainProgram(Environment environment);
    ~MainProgram();

    // Takes the program's socket and launches. When another instance already runs, hands this
    // start over to it (its first module link, else a reopen when unmarked) and gives false: this process should end then.
    bool start();
    // The exit status of a start that was handed over.
    int handOverStatus() const { return m_handOverStatus; }
    // The launched program, for measurements made in the same process; none before `start`.
    VeskApp* app() const;

private:
    struct First;
    struct Parts;

    Environment m_environment;
    std::unique_ptr<First> m_first;
    std::unique_ptr<Parts> m_parts;
    int m_handOverStatus = 0;
};

} // namespace vesk
