#pragma once

#include "platform/login/LoginItems.h"

namespace platform::login {

// A login item for tests: a desktop that may hold registrations for approval, a program file that
// may be missing, and failures the test scripts.
class SimulatedLoginItems final : public LoginItems {
public:
    static inline const QString approvalMessage = QStringLiteral("The login item waits for your approval.");
    static inline const QString notFoundMessage = QStringLiteral("The program could not be found.");

    Status status() const override { return m_status; }
    std::optional<QString> registerItem() override;
    std::optional<QString> unregisterItem() override;

    // The item as registered from elsewhere, for example in the desktop's own settings.
    void setStatus(Status status) { m_status = status; }
    // Registrations wait for the user's approval from now on.
    void setApprovalRequired(bool required) { m_approvalRequired = required; }
    // The user allows a waiting registration.
    void approve();
    // The next register or unregister fails with this description and changes nothing.
    void failNext(const QString& description) { m_failure = description; }

    int registerCalls() const { return m_registerCalls; }
    int unregisterCalls() const { return m_unregisterCalls; }

private:
    std::optional<QString> takeFailure();

    Status m_status = Status::notRegistered;
    bool m_approvalRequired = false;
    std::optional<QString> m_failure;
    int m_registerCalls = 0;
    int m_unregisterCalls = 0;
};

} // namespace platform::login
