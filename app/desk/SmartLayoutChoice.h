#pragma once

#include "app/desk/SmartLayoutPreferences.h"

#include <QString>

#include <optional>
#include <set>

namespace vesk {

// The conditions automatic layouts weigh at one moment.
struct SmartLayoutContext {
    bool focusing = false;
    bool externalDisplay = false;
    std::optional<bool> onBattery;      // absent: the power source is unknown
    std::optional<QString> audioOutput; // the current output's uid

    bool operator==(const SmartLayoutContext&) const = default;
};

// Why a layout was chosen. The same layout reached through two outputs is two reasons.
struct SmartLayoutReason {
    enum class Kind { audioOutput, focus, externalDisplay, battery };

    Kind kind = Kind::focus;
    QString output; // the output's uid, for audioOutput only

    static SmartLayoutReason audio(const QString& uid) { return {Kind::audioOutput, uid}; }
    static SmartLayoutReason of(Kind kind) { return {kind, {}}; }

    bool operator==(const SmartLayoutReason&) const = default;

    // The banner's detail.
    QString title() const;
};

// The layout to show now and why.
struct SmartLayoutChoice {
    QString layout;
    SmartLayoutReason reason;

    bool operator==(const SmartLayoutChoice&) const = default;

    // The first rule, in the order focus, second display, audio output, battery, whose condition
    // holds and whose layout exists; none while the rules are off.
    static std::optional<SmartLayoutChoice> choose(const SmartLayoutPreferences& preferences,
        const SmartLayoutContext& context, const std::optional<QString>& audioLayout,
        const std::set<QString>& available);
};

} // namespace vesk
