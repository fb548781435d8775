#pragma once

#include "platform/defaults/Defaults.h"
#include "platform/files/HomeTrash.h"
#include "shared/CacheWidgetStatus.h"
#include "shared/VeskError.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform::clock {
class Clock;
}
namespace platform::widgets {
class WidgetCenter;
}

namespace vesk {

// The cleanup of one chosen cache folder and one-click Empty Trash.
class CacheCleanup final : public QObject {
    Q_OBJECT

public:
    static inline const QString oneClickEmptyTrashKey = QStringLiteral("vesk-one-click-empty-trash");
    static inline const QString folderBookmarkKey = QStringLiteral("vesk-cache-folder-bookmark");
    static inline const QString widgetKind = QStringLiteral("vesk.cleanup");

    static inline const QString noFolder = QStringLiteral("Choose a browser or app cache folder in Tallowmere.");
    static inline const QString staleFolder = QStringLiteral("Choose the cache folder again to renew access.");
    static inline const QString emptyTrashRefused =
        QStringLiteral("Enable one-click Empty Trash in Tallowmere and try again after the current task.");
    static inline const QString trashEmptied = QStringLiteral("The Trash was emptied.");
    static inline const QString openTrashRefused = QStringLiteral("Open the Trash from your file manager.");

    using Completion = std::function<void(std::optional<VeskError>)>;

    // Takes the last cache status from "cache-scan-v1.json" and reads the one-click setting.
    CacheCleanup(platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets,
        platform::clock::Clock& clock, platform::files::HomeTrash trash = {}, QObject* parent = nullptr);

    // The status of the last cache scan.
    const std::optional<CacheWidgetStatus>& status() const { return m_status; }
    bool oneClickEmptyTrash() const { return m_oneClickEmptyTrash; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& notice() const { return m_notice; }

    // Scans the chosen cache folder and stores the status it found, or on failure a status that
    // asks for a folder, and reports the error. Returns at once, successfully, while busy.
    void scan(Completion done);
    // Empties the Trash; refuses unless one-click Empty Trash is on and nothing else runs.
    void emptyTrash(Completion done);
    // Shows the Trash in the file manager: "trash:///" where the desktop has a handler for it, else
    // the Trash's files folder. When nothing opens it, the notice says where to find it.
    void openTrash();

signals:
    void busyChanged();
    void noticeChanged();
    void statusChanged();

private:
    void setBusy(bool busy);
    void setNotice(std::optional<QString> notice);
    void store(CacheWidgetStatus status);

    platform::defaults::Defaults& m_defaults;
    platform::widgets::WidgetCenter& m_widgets;
    platform::clock::Clock& m_clock;
    platform::files::HomeTrash m_trash;
    std::optional<CacheWidgetStatus> m_status;
    bool m_oneClickEmptyTrash = false;
    bool m_busy = false;
    std::optional<QString> m_notice;
};

} // namespace vesk
