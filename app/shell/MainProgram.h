#pragma once

#include "platform/services/Services.h"

#include <QStringList>
#include <QUrl>

#include <memory>
#include <vector>

namespace vesk {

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

        static Environment fromProcess(const QStringList& arguments);
    };

    explicit MainProgram(Environment environment);
    ~MainProgram();

    // Takes the program's socket and launches. When another instance already runs, hands this
    // start over to it (its links, else a reopen) and gives false: this process should end then.
    bool start();
    // The exit status of a start that was handed over.
    int handOverStatus() const { return m_handOverStatus; }

private:
    struct Parts;

    Environment m_environment;
    std::unique_ptr<Parts> m_parts;
    int m_handOverStatus = 0;
};

} // namespace vesk
