#pragma once

#include <QString>

namespace platform::ipc {

// Where one program listens: $XDG_RUNTIME_DIR/<group id>/<bundle id>.sock. The folder is private to
// the user (0700) and shared by the programs of one group.
struct Endpoint {
    QString runtimeDir;
    QString groupID;
    QString bundleID;

    // The endpoint of the program with `bundleID` in the running binary's group, under the current
    // XDG_RUNTIME_DIR (empty when unset).
    static Endpoint forProgram(const QString& bundleID);
    // The running program's own endpoint.
    static Endpoint own();
    // The main program, which performs the intents and answers deep links and reopen.
    static Endpoint mainProgram();
    // The widget host, named after the widget extension it hosts (the host carries no record of its own).
    static Endpoint widgetHost();

    QString folder() const;
    QString socketPath() const;
    // Held by the listening program for its whole run; tells a live instance from a stale socket.
    QString lockPath() const;

    // Why this endpoint cannot be used, or empty. Checks the names and the runtime folder, not the
    // group folder (the server makes and checks that one).
    QString problem() const;

    bool operator==(const Endpoint&) const = default;
};

} // namespace platform::ipc
