#pragma once

#include "platform/updates/UpdateFeed.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace platform::updates {

// A release newer than the running program, as one session offers it.
struct UpdateItem {
    QString displayVersion;
    QString notes;
    QUrl page;
    std::optional<UpdateDownload> download; // this architecture's, when the feed has one

    bool operator==(const UpdateItem&) const = default;
};

// How far an offered update has come.
enum class UpdateStage {
    available,   // can be downloaded and installed on quit
    informative, // the install is not ours to change: only its download page is offered
    ready,       // downloaded, checked and unpacked; installs when the program quits
};

// The user's answer to an offered update.
enum class UpdateChoice { install, openPage, later };

} // namespace platform::updates
