#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

namespace vesk {

// The symbol catalogue: system symbol names drawn with the icons of the installed icon set. A
// symbol is tinted by compositing its icon with one colour; the weather symbols also have their
// own colours, as layered compositions. An unknown name draws nothing and is logged once.
class Symbols {
public:
    static bool resolves(const QString& name);
    static QStringList names();
    static bool isMulticolor(const QString& name);

    // The side of the square a symbol takes when set in a font of `pointSize` points.
    static double side(double pointSize) { return pointSize * 1.15; }

    // Draws the symbol in `tint`, in the largest square centred in `box`. Weights up to extra
    // light draw thin, light draws light, up to medium regular, heavier bold; symbols whose names
    // end in "fill" draw filled in every weight.
    static void draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint,
        QFont::Weight weight = QFont::Normal);
    // The symbol as an image of `side` points at `scale` pixels per point, for menus and icons;
    // transparent for an unknown name.
    static QPixmap pixmap(
        const QString& name, double side, const QColor& tint, QFont::Weight weight = QFont::Normal, double scale = 2);
    // Draws the symbol in its own colours where it has them, else tinted like `draw`.
    static void drawMulticolor(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint,
        QFont::Weight weight = QFont::Normal);
};

} // namespace vesk
