#pragma once

#include "tests/panel/AgendaFixture.h"
#include "shared/Json.h"
#include "tests/shared/design/ViewRender.h"

#include <QLocale>

#include <algorithm>
#include <functional>
#include <utility>

namespace vesk::test {

// The user's locale for one test; the shared main's returns afterwards.
struct UserLocale {
    explicit UserLocale(QLocale::Language language, QLocale::Territory territory)
    {
        QLocale::setDefault(QLocale(language, territory));
    }
    ~UserLocale() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
};

inline const char* schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? "dark" : "light";
}

// The pixel in `area` (points) farthest from `background`: the full ink of whatever is drawn there.
inline QColor strongestInk(const QImage& image, const QRectF& area, QColor background)
{
    const double scale = image.devicePixelRatio();
    const QRect pixels = QRectF(area.topLeft() * scale, area.size() * scale).toAlignedRect().intersected(image.rect());
    QColor strongest = background;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (distance(pixel(image, x, y), background) > distance(strongest, background))
                strongest = pixel(image, x, y);
    return strongest;
}

inline bool inked(const QImage& image, const QRectF& area, QColor background)
{
    return distance(strongestInk(image, area, background), background) > 8;
}

// Every look a tile is shown in: the three flag combinations, both finishes, both schemes, in an
// American (Sunday-first) and a German (Monday-first) locale; `name` is the render name's suffix.
struct Look {
    bool compact, dense;
    VeskFinish finish;
    ColorScheme scheme;
    QString name;
};

inline void forEachLook(const std::function<void(const Look&)>& show)
{
    struct Flags {
        bool compact, dense;
        const char* name;
    };
    const Flags flags[] = {{false, false, "full"}, {true, false, "compact"}, {true, true, "dense"}};
    for (auto [language, territory] :
        {std::pair{QLocale::English, QLocale::UnitedStates}, std::pair{QLocale::German, QLocale::Germany}}) {
        UserLocale locale(language, territory);
        for (const Flags& f : flags)
            for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
                for (ColorScheme scheme : {ColorScheme::dark, ColorScheme::light})
                    show({f.compact, f.dense, finish, scheme,
                        QStringLiteral("%1-%2-%3-%4")
                            .arg(QLocale().name(), f.name, rawText(finish), schemeName(scheme))});
    }
}

} // namespace vesk::test
