#pragma once

#include "platform/defaults/Defaults.h"
#include "shared/CacheWidgetStatus.h"

#include <QObject>
#include <QString>

#include <optional>

namespace vesk {

// The cleanup of one chosen cache folder and one-click Empty Trash.
class CacheCleanup final : public QObject {
    Q_OBJECT

public:
    static inline const QString oneClickEmptyTrashKey = QStringLiteral("vesk-one-click-empty-trash");

    // Takes the last cache status from "cache-scan-v1.json" and reads the one-click setting.
    explicit CacheCleanup(platform::defaults::Defaults& defaults, QObject* parent = nullptr);

    // The status of the last cache scan.
    const std::optional<CacheWidgetStatus>& status() const { return m_status; }
    bool oneClickEmptyTrash() const { return m_oneClickEmptyTrash; }

private:
    std::optional<CacheWidgetStatus> m_status;
    bool m_oneClickEmptyTrash = false;
};

} // namespace vesk
