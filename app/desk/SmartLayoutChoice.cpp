/*
 * Picks the layout for the present conditions by walking four rules in a fixed order and stopping
 * at the first that can be applied. The answer carries its reason, which title() turns into the
 * banner's text. No state is kept between calls, so equal inputs give equal choices.
 */
#include "app/desk/SmartLayoutChoice.h"

#include <array>

namespace vesk {

QString SmartLayoutReason::title() const
{
    switch (kind) {
    case Kind::audioOutput:
        return QStringLiteral("Your audio output has a saved layout.");
    case Kind::focus:
        return QStringLiteral("Your focus session is active.");
    case Kind::externalDisplay:
        return QStringLiteral("An external display is connected.");
    case Kind::battery:
        return QStringLiteral("Your computer is running on battery.");
    }
    return {};
}

std::optional<SmartLayoutChoice> SmartLayoutChoice::choose(const SmartLayoutPreferences& preferences,
    const SmartLayoutContext& context, const std::optional<QString>& audioLayout, const std::set<QString>& available)
{
    if (!preferences.enabled || available.empty())
        return std::nullopt;
    using Kind = SmartLayoutReason::Kind;
    struct Candidate {
        bool holds;
        // A reference into the arguments of choose(), so a candidate must not outlive the call.
        const std::optional<QString>& layout;
        SmartLayoutReason reason;
    };
    const std::array candidates{
        Candidate{context.focusing, preferences.focus, SmartLayoutReason::of(Kind::focus)},
        Candidate{context.externalDisplay, preferences.externalDisplay, SmartLayoutReason::of(Kind::externalDisplay)},
        Candidate{context.audioOutput.has_value(), audioLayout,
            SmartLayoutReason::audio(context.audioOutput.value_or(QString()))},
        Candidate{context.onBattery.value_or(false), preferences.battery, SmartLayoutReason::of(Kind::battery)},
    };
    for (const auto& candidate : candidates) {
        // A rule whose layout is unset or gone is passed over: with focus running and its layout
        // deleted, a connected display's layout can still win.
        if (candidate.holds && candidate.layout && available.contains(*candidate.layout))
            return SmartLayoutChoice{*candidate.layout, candidate.reason};
    }
    return std::nullopt;
}

} // namespace vesk
