#pragma once

#include "platform/defaults/Defaults.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

namespace vesk {

// The hourly storage history. Created with the central model; it measures nothing until started.
class StorageHistoryController final : public QObject {
    Q_OBJECT

public:
    static inline const QString journalKey = QStringLiteral("storage-change-journal-v1");

    explicit StorageHistoryController(platform::defaults::Defaults& defaults, QObject* parent = nullptr);

    // The start-up starts the history once; later calls do nothing.
    void start();
    bool started() const { return m_started; }

private:
    std::optional<QByteArray> m_journal; // as stored, decoded by the history when it measures
    bool m_started = false;
};

} // namespace vesk
