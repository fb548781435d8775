#pragma once

#include <QString>

namespace vesk {

// The banner shown after an automatic change, an undo or a manual override.
struct SmartLayoutNotice {
    QString title;
    QString detail;

    bool operator==(const SmartLayoutNotice&) const = default;
};

} // namespace vesk
