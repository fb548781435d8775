#pragma once

#include <QString>

#include <array>
#include <utility>

namespace vesk {

// The Discover lessons, in the order the sheet lists them.
enum class DeskLesson { desk, layouts, bar, sessions, widgets, music, storage, pet };

constexpr auto vesk_raw_names(DeskLesson)
{
    return std::array{
        std::pair{DeskLesson::desk, "desk"},
        std::pair{DeskLesson::layouts, "layouts"},
        std::pair{DeskLesson::bar, "bar"},
        std::pair{DeskLesson::sessions, "sessions"},
        std::pair{DeskLesson::widgets, "widgets"},
        std::pair{DeskLesson::music, "music"},
        std::pair{DeskLesson::storage, "storage"},
        std::pair{DeskLesson::pet, "pet"},
    };
}

namespace lessons {

inline constexpr std::array all{DeskLesson::desk, DeskLesson::layouts, DeskLesson::bar, DeskLesson::sessions,
    DeskLesson::widgets, DeskLesson::music, DeskLesson::storage, DeskLesson::pet};

// The defaults key of the lesson edition the user has seen, and the edition shown now.
inline const QString readEditionKey = QStringLiteral("vesk-discover-edition-read");
constexpr int currentEdition = 48;

QString icon(DeskLesson lesson);
QString title(DeskLesson lesson);
QString heading(DeskLesson lesson);
QString copy(DeskLesson lesson);
QString action(DeskLesson lesson);
// The lessons of features a user may leave aside, badged "Optional".
bool optional(DeskLesson lesson);

} // namespace lessons

} // namespace vesk
