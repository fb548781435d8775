#pragma once

#include "app/tools/notices/NotchActivity.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace vesk {

// What the closed strip shows for a moment: one of five kinds, each with only its own fields.
struct Glance {
    // A sound level in percent (none: no readable volume) and the mute state.
    struct Sound {
        std::optional<int> percent;
        bool muted = false;
        bool operator==(const Sound&) const = default;
    };
    struct Track {
        QString title;
        std::optional<QByteArray> artwork;
        bool operator==(const Track&) const = default;
    };
    struct Notice {
        QString symbol;
        QString text;
        // Too long for the row beside the notch: the notice drops into the island instead.
        bool dropped = false;
        bool operator==(const Notice&) const = default;
    };
    struct Brightness {
        int percent = 0;
        bool operator==(const Brightness&) const = default;
    };

    std::variant<Sound, Track, Notice, Brightness, NotchActivity> kind;

    static Glance sound(std::optional<int> percent, bool muted) { return {Sound{percent, muted}}; }
    static Glance track(const QString& title, std::optional<QByteArray> artwork)
    {
        return {Track{title, std::move(artwork)}};
    }
    static Glance notice(const QString& symbol, const QString& text, bool dropped = false)
    {
        return {Notice{symbol, text, dropped}};
    }
    static Glance brightness(int percent) { return {Brightness{percent}}; }
    static Glance makeActivity(const NotchActivity& activity) { return {activity}; }

    bool operator==(const Glance&) const = default;

    template <typename Kind>
    const Kind* as() const
    {
        return std::get_if<Kind>(&kind);
    }
    // The activity of an activity glance, else none.
    std::optional<NotchActivity> activity() const;
    // Sound, brightness and activity glances, and notices too long for the row, drop the strip
    // into the glance island.
    bool drops() const;
    // The glance in words: the strip's accessibility value and the row's text.
    QString title() const;
    // Glances with one key are one island whose content changes.
    QString islandKey() const;
};

} // namespace vesk
