#pragma once

#include "platform/workspace/Workspace.h"

namespace platform::workspace {

// Applications through GIO's desktop-file lookup and launch, which follows the Desktop Entry
// standard (field codes, D-Bus activation, the XDG data folders).
class GioWorkspace final : public Workspace {
public:
    std::optional<QString> applicationURL(const QString& desktopID) const override;
    std::optional<QString> applicationName(const QString& desktopID) const override;
    std::optional<QString> openApplication(const QString& desktopID, bool activates) override;

    // Helpers through /proc, signals and pidfds.
    std::vector<std::int64_t> runningHelpers(const QString& program) const override;
    void askToQuit(std::int64_t pid) override;
    bool hasEnded(std::int64_t pid) const override;
    void openHelper(const QString& program, std::function<void(std::optional<QString>)> done) override;
};

} // namespace platform::workspace
