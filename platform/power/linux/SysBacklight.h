#pragma once

#include "platform/power/Backlight.h"

#include <QString>

#include <optional>

namespace platform::power {

// The built-in panel's backlight in sysfs: the device linked to a built-in connector (eDP, LVDS,
// DSI), else the first of type firmware, then platform, then raw. Levels are read from sysfs and
// written through logind's SetBrightness on this process's session, which needs no root.
class SysBacklight final : public Backlight {
public:
    // `root` stands for "/sys" in tests.
    explicit SysBacklight(QString root = QStringLiteral("/sys"));

    std::optional<double> level() const override;
    bool setLevel(double level) override;

    struct Device {
        QString name;
        qint64 brightness = 0;
        qint64 maxBrightness = 0;
    };
    // The built-in panel's device as it reads now; none when there is none or it cannot be read.
    std::optional<Device> builtIn() const;

private:
    QString m_root;
};

} // namespace platform::power
