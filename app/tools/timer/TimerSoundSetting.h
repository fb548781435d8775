#pragma once

#include <QObject>
#include <QString>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// Whether a sound plays when time is up; on unless the user turned it off. Main thread only.
class TimerSoundSetting final : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("vesk-timer-sound");

    // A missing value, or one that is not a Boolean, reads as on.
    explicit TimerSoundSetting(platform::defaults::Defaults& defaults, QObject* parent = nullptr);

    bool on() const { return m_on; }
    // Tells the observers when the value changed; writes the defaults every time.
    void setOn(bool on);

signals:
    void onChanged(bool on);

private:
    platform::defaults::Defaults& m_defaults;
    bool m_on;
};

} // namespace vesk
