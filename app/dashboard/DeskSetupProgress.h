#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <optional>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// Whether a new user is still to be offered the starter desks: open until it is finished, and
// never open for a user who had a desk of their own when the run began. Main thread only.
class DeskSetupProgress final : public QObject {
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("vesk-desk-setup-v1");
    // A value of any type under one of these, looked at in this order, means an existing desk.
    static inline const std::array<QString, 4> deskKeys{QStringLiteral("vesk-desk-scenes"),
        QStringLiteral("vesk-panel-modules-presets"), QStringLiteral("vesk-overview-dials"),
        QStringLiteral("vesk-desktop-bar-v1")};

    // Without `existingDesk`, it is read from the store now, once for the object's life.
    explicit DeskSetupProgress(platform::defaults::Defaults& defaults, QString key = storageKey,
        std::optional<bool> existingDesk = std::nullopt, QObject* parent = nullptr);

    const QString& key() const { return m_key; }
    bool existingDesk() const { return m_existingDesk; }
    bool completed() const { return m_completed; }
    void setCompleted(bool completed);
    bool shouldOffer() const { return !m_completed && !m_existingDesk; }

    // Closes the offer for good; the flag is written on every call.
    void finish();

signals:
    void completedChanged();

private:
    platform::defaults::Defaults& m_defaults;
    QString m_key;
    bool m_existingDesk = false;
    bool m_completed = false;
};

} // namespace vesk
