#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform {
class Services;
}

namespace platform::login {

// The main program's login item: whether the desktop starts the program when the user signs in.
// The desktop keeps the registration; nothing of it is stored by the program. Calls are
// synchronous. Main thread only.
class LoginItems {
public:
    enum class Status {
        notRegistered,
        enabled,
        // Registered, but the desktop waits for the user to allow it.
        requiresApproval,
        // The program's own file cannot be found, so nothing can start it.
        notFound
    };

    // The argument with which the desktop starts the program at sign-in.
    static inline const QString loginArgument = QStringLiteral("--started-at-login");

    virtual ~LoginItems() = default;

    virtual Status status() const = 0;
    // Both give none on success, else the system's description of the failure. A registration the
    // desktop holds for approval fails too, and the status then says so.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};

// The backend the services select: simulated when TALLOWMERE_SIMULATE names "login", else the
// desktop's autostart folder.
std::unique_ptr<LoginItems> makeLoginItems(const platform::Services& services);

} // namespace platform::login
