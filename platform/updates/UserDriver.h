#pragma once

#include "platform/updates/UpdateItem.h"

#include <QString>

#include <functional>

namespace platform::updates {

// What the program tells the standard user interface. Every call comes on the main thread.
class UserDriverDelegate {
public:
    virtual ~UserDriverDelegate() = default;

    // Whether the program itself reminds the user of updates that scheduled checks find.
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the interface shows an update a scheduled check found; `immediateFocus` says the
    // program is the one the user is working in.
    virtual bool shouldHandleShowingScheduledUpdate(const UpdateItem& item, bool immediateFocus) = 0;
    // An update is about to be offered; `handleShowing` says whether the interface shows it.
    virtual void willHandleShowingUpdate(bool handleShowing, const UpdateItem& item, UpdateStage stage) = 0;
    // The session that began with a check is about to end.
    virtual void willFinishUpdateSession() = 0;
};

// How the updater reaches the user. Each `show…` with a reply holds the session open until the
// reply comes; the updater then ends it with `dismissUpdateInstallation()`.
class UserDriver {
public:
    virtual ~UserDriver() = default;

    virtual void showUpdateFound(
        const UpdateItem& item, UpdateStage stage, bool userInitiated, std::function<void(UpdateChoice)> reply) = 0;
    virtual void showDownloading(const UpdateItem& item) = 0;
    virtual void showReadyToInstallOnQuit(const UpdateItem& item, std::function<void()> acknowledged) = 0;
    virtual void showUpToDate(const QString& version, std::function<void()> acknowledged) = 0;
    virtual void showError(const QString& message, std::function<void()> acknowledged) = 0;
    // A check asked of a build that has no update feed; no session is open.
    virtual void showNoUpdateFeed(std::function<void()> acknowledged) = 0;
    virtual void dismissUpdateInstallation() = 0;
};

} // namespace platform::updates
