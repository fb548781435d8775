#pragma once

#include <QObject>
#include <QString>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// Whether the position controls show the time left rather than the length: one setting for every
// control of the program, kept in its settings when it has them, else for the run. Main thread only.
class MusicRemainingTime final : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("vesk-music-remaining-time");

    // Without settings the choice starts as the time left.
    explicit MusicRemainingTime(platform::defaults::Defaults* defaults, QObject* parent = nullptr);

    bool remaining() const;
    void setRemaining(bool remaining);

signals:
    void changed();

private:
    platform::defaults::Defaults* m_defaults;
    bool m_remaining = true; // the last value announced
};

} // namespace vesk
