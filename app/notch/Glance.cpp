/*
 * Reads a glance by the kind its variant holds. The closed strip asks drops() whether the glance
 * belongs in its row or in the island, then title() for the words and islandKey() to tell whether
 * an island already showing can be kept.
 */
#include "app/notch/Glance.h"

namespace vesk {

namespace {

template <typename... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

std::optional<NotchActivity> Glance::activity() const
{
    const auto* activity = as<NotchActivity>();
    return activity ? std::optional(*activity) : std::nullopt;
}

bool Glance::drops() const
{
    if (const auto* notice = as<Notice>())
        return notice->dropped;
    return !as<Track>();
}

QString Glance::title() const
{
    return std::visit(
        Overloaded{
            [](const Sound& sound) {
                // Mute wins over the level: 40 percent muted reads "Muted", unmuted "40%", and no
                // percent at all "Sound".
                if (sound.muted)
                    return QStringLiteral("Muted");
                return sound.percent ? QStringLiteral("%1%").arg(*sound.percent) : QStringLiteral("Sound");
            },
            [](const Track& track) { return track.title; },
            [](const Notice& notice) { return notice.text; },
            [](const Brightness& brightness) { return QStringLiteral("%1%").arg(brightness.percent); },
            [](const NotchActivity& activity) {
                return activity.detail.isEmpty() ? activity.title
                                                 : activity.title + QStringLiteral(", ") + activity.detail;
            },
        },
        kind);
}

QString Glance::islandKey() const
{
    if (as<Sound>())
        return QStringLiteral("sound");
    if (as<Brightness>())
        return QStringLiteral("brightness");
    // The detail stays out of the key, so a new detail under the same symbol and title updates the
    // island in place.
    if (const auto* activity = as<NotchActivity>())
        return activity->symbol + activity->title;
    if (const auto* notice = as<Notice>(); notice && notice->dropped)
        return QStringLiteral("notice ") + notice->symbol + notice->text;
    // Tracks and notices that stay in the row have no island, hence the empty key.
    return {};
}

} // namespace vesk
