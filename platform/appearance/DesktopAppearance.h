#pragma once

#include "platform/services/Services.h"

#include <QObject>

#include <memory>

namespace platform::appearance {

enum class ColorScheme { light, dark };

// What the desktop says about its look: its colour scheme and whether it asks for less motion.
class DesktopAppearance : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual ColorScheme colorScheme() const = 0;
    virtual bool reduceMotion() const = 0;

signals:
    void colorSchemeChanged();
    void reduceMotionChanged();
};

// The backend that TALLOWMERE_SIMULATE selects for the area "appearance", else the desktop's own.
std::unique_ptr<DesktopAppearance> makeDesktopAppearance(const platform::Services& services);

} // namespace platform::appearance
