#pragma once

#include "platform/workspace/Workspace.h"

#include <map>
#include <vector>

namespace platform::workspace {

// Applications a test installs by hand; opening one is recorded, never run.
class SimulatedWorkspace final : public Workspace {
public:
    struct Opening {
        QString desktopID;
        bool activates = false;
        bool operator==(const Opening&) const = default;
    };

    void install(const QString& desktopID);
    // The next openings of the application fail with `error`.
    void failOpening(const QString& desktopID, const QString& error);

    std::optional<QString> applicationURL(const QString& desktopID) const override;
    std::optional<QString> openApplication(const QString& desktopID, bool activates) override;

    const std::vector<Opening>& openings() const { return m_openings; }

private:
    std::map<QString, std::optional<QString>> m_installed; // id to the error its opening gives
    std::vector<Opening> m_openings;
};

} // namespace platform::workspace
