/*
 * Turns symbol names into tinted icons drawn from SVG resources. A catalogue read once from a
 * resource maps each name to an icon file and its flags; draw() picks the weight folder and goes
 * through paintIcon to tinted(), which caches the rendered images. Multicolour names have a second
 * table of layers, each painted by the same paintIcon in its own colour and clip, and names
 * without layers fall back to draw(). The tables and caches are function statics, built on first
 * use.
 */
#include "shared/design/Symbols.h"

#include "shared/design/DesignLog.h"
#include "shared/design/FinishPalette.h"

#include <QCache>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QLoggingCategory>
#include <QPaintDevice>
#include <QPainter>
#include <QSet>
#include <QSvgRenderer>

#include <cmath>
#include <memory>
#include <vector>

namespace vesk {

namespace {

struct Entry {
    QString icon;
    // The icon comes from the fill folder whatever weight is asked for.
    bool fill = false;
    // The icon is drawn rotated a quarter turn clockwise.
    bool turn = false;
};

const QHash<QString, Entry>& catalogue()
{
    // The lambda runs once. If the resource cannot be opened, the empty map stays for the life of
    // the process and no name resolves.
    static const QHash<QString, Entry> entries = [] {
        QHash<QString, Entry> map;
        QFile file(QStringLiteral(":/vesk/symbols/symbols.map"));
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcDesign) << "the symbol catalogue is missing from the resources";
            return map;
        }
        for (const QByteArray& raw : file.readAll().split('\n')) {
            // Trimming also removes the carriage return of a Windows line ending, which would
            // otherwise stick to the last field.
            const QString line = QString::fromUtf8(raw).trimmed();
            if (line.isEmpty() || line.startsWith(u'#') || line.startsWith(u'+'))
                continue;
            const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
            if (fields.size() < 2)
                continue;
            // A line "a b turn" maps the name a to the icon b, rotated. Flags may stand in either
            // order, and a repeated name replaces the earlier entry.
            map.insert(fields[0],
                Entry{fields[1], fields.contains(QStringLiteral("fill")), fields.contains(QStringLiteral("turn"))});
        }
        return map;
    }();
    return entries;
}

// Each test is an upper bound, so they must run from light to heavy. Normal and Medium both give
// regular; DemiBold and above give bold.
QString weightFolder(QFont::Weight weight)
{
    if (weight <= QFont::ExtraLight)
        return QStringLiteral("thin");
    if (weight <= QFont::Light)
        return QStringLiteral("light");
    if (weight <= QFont::Medium)
        return QStringLiteral("regular");
    return QStringLiteral("bold");
}

QString iconPath(const QString& icon, const QString& folder)
{
    return QStringLiteral(":/vesk/symbols/%1/%2.svg").arg(folder, icon);
}

// Icons rendered once per file, pixel size and colour.
QImage tinted(const QString& path, int pixels, const QColor& tint, bool turn)
{
    // Costs are bytes, so up to 16 MiB of rendered icons are kept.
    static QCache<QString, QImage> images(16 * 1024 * 1024);
    // Everything that changes the pixels must be in the key. Without the turn flag, a rotated and
    // an upright use of one file would share an image.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(path).arg(pixels).arg(tint.rgba64(), 0, 16).arg(turn);
    if (const QImage* found = images.object(key))
        return *found;
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, and the tint step below relies on the alpha being zero
    // outside the icon.
    image.fill(Qt::transparent);
    {
        QSvgRenderer renderer(path);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        if (turn) {
            // Moves the centre to the origin, turns and moves back, so the icon rotates in place
            // and stays inside the image.
            p.translate(pixels / 2.0, pixels / 2.0);
            p.rotate(90);
            p.translate(-pixels / 2.0, -pixels / 2.0);
        }
        renderer.render(&p, QRectF(0, 0, pixels, pixels));
        p.resetTransform();
        // The icon's coverage, filled with the tint.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // SourceIn keeps the existing alpha as a mask and replaces the colour, so the file's own
        // colours do not matter. A translucent tint multiplies with the icon's soft edges.
        p.fillRect(image.rect(), tint);
    }
    // The cache gets its own object because insert may delete it at once when it is too large. The
    // local image, which shares the pixels, is what the caller gets.
    auto stored = std::make_unique<QImage>(image);
    const qsizetype cost = stored->sizeInBytes();
    images.insert(key, stored.release(), cost);
    return image;
}

// The largest centred square, so an oblong box does not stretch the icon: a box of 30 by 20 gives
// a side of 20, moved 5 to the right.
QRectF square(const QRectF& box)
{
    const double side = std::min(box.width(), box.height());
    return QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
}

void paintIcon(QPainter& painter, const QString& path, const QRectF& target, const QColor& tint, bool turn)
{
    const double scale = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The determinant is the factor by which areas grow, so its root is the linear scale, also
    // under rotation. Doubling both axes gives 4 and thus 2.
    const double transformScale = std::sqrt(std::abs(painter.worldTransform().determinant()));
    // A side of 16 at pixel ratio 2 under a zoom of 1.5 renders 48 pixels. Zooming out does not
    // lower the count, and a tiny target still gets one pixel, since an empty image could not be
    // painted on.
    const int pixels = std::max(1, int(std::ceil(target.width() * scale * std::max(1.0, transformScale))));
    QImage image = tinted(path, pixels, tint, turn);
    painter.save();
    // The pixel count is rounded up and may differ from the covered device pixels, so the image is
    // resampled smoothly.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    painter.restore();
}

// Painting repeats, so without the set one unknown name would fill the log.
bool warnOnce(const QString& name)
{
    static QSet<QString> warned;
    if (!warned.contains(name)) {
        warned.insert(name);
        qCWarning(lcDesign) << "no symbol named" << name;
    }
    return false;
}

// One layer of a multicolour symbol: an icon in a colour, placed in a part of the symbol's square
// and optionally clipped to a part of the icon (fractions of the square).
struct Layer {
    QString icon;
    QString folder; // weight folder; empty takes the asked weight
    QColor color;
    // Fractions of the symbol's square.
    QRectF place{0, 0, 1, 1};
    // Fractions of the placed icon, not of the whole symbol, so a clip moves and shrinks with its
    // place.
    QRectF clip{0, 0, 1, 1};
};

QColor white()
{
    return Finish::grey(0.97);
}
QColor rain()
{
    return QColor::fromRgbF(0.25f, 0.6f, 1.0f);
}
QColor snow()
{
    return QColor::fromRgbF(0.78f, 0.9f, 1.0f);
}
QColor fog()
{
    return Finish::grey(0.62);
}

const QHash<QString, std::vector<Layer>>& compositions()
{
    // The cloud icons end at 168 of 256 units (fog at 176): above is cloud, below the weather.
    static const QRectF above(0, 0, 1, 168.0 / 256), below(0, 168.0 / 256, 1, 1 - 168.0 / 256);
    static const QRectF aboveFog(0, 0, 1, 176.0 / 256), belowFog(0, 176.0 / 256, 1, 1 - 176.0 / 256);
    // The two overlap: the body spans 0 to 0.92 across and 0.18 to 1 down, the corner 0.4 to 1 and
    // 0 to 0.6. A cloud in the body thus covers part of the sun or moon.
    static const QRectF body(0, 0.18, 0.92, 0.82), corner(0.4, 0, 0.6, 0.6);
    const QString fill = QStringLiteral("fill");
    // Layers paint in list order, later ones on top. An icon in two colours is listed twice with
    // different clips: moon-stars is drawn whole in white, then its upper right again in yellow.
    static const QHash<QString, std::vector<Layer>> layers{
        {QStringLiteral("sun.max.fill"), {{QStringLiteral("sun"), fill, VeskFinishColors::yellow()}}},
        {QStringLiteral("sun.min.fill"), {{QStringLiteral("sun-dim"), fill, VeskFinishColors::yellow()}}},
        {QStringLiteral("moon.stars.fill"),
            {{QStringLiteral("moon-stars"), fill, white(), {0, 0, 1, 1}, {0, 0, 1, 1}},
                {QStringLiteral("moon-stars"), fill, VeskFinishColors::yellow(), {0, 0, 1, 1},
                    {144.0 / 256, 0, 1, 124.0 / 256}}}},
        {QStringLiteral("cloud.fill"), {{QStringLiteral("cloud"), fill, white()}}},
        {QStringLiteral("cloud.sun.fill"),
            {{QStringLiteral("sun"), fill, VeskFinishColors::yellow(), corner},
                {QStringLiteral("cloud"), fill, white(), body}}},
        {QStringLiteral("cloud.sun"),
            {{QStringLiteral("sun"), {}, VeskFinishColors::yellow(), corner},
                {QStringLiteral("cloud"), {}, white(), body}}},
        {QStringLiteral("cloud.moon.fill"),
            {{QStringLiteral("moon"), fill, VeskFinishColors::silver(), corner},
                {QStringLiteral("cloud"), fill, white(), body}}},
        {QStringLiteral("cloud.sun.rain.fill"),
            {{QStringLiteral("sun"), fill, VeskFinishColors::yellow(), {0.45, 0, 0.55, 0.55}},
                {QStringLiteral("cloud-rain"), fill, white(), {0, 0.08, 0.92, 0.92}, above},
                {QStringLiteral("cloud-rain"), fill, rain(), {0, 0.08, 0.92, 0.92}, below}}},
        {QStringLiteral("cloud.moon.rain.fill"),
            {{QStringLiteral("moon"), fill, VeskFinishColors::silver(), {0.45, 0, 0.55, 0.55}},
                {QStringLiteral("cloud-rain"), fill, white(), {0, 0.08, 0.92, 0.92}, above},
                {QStringLiteral("cloud-rain"), fill, rain(), {0, 0.08, 0.92, 0.92}, below}}},
        {QStringLiteral("cloud.drizzle.fill"),
            {{QStringLiteral("cloud-rain"), fill, white(), {0, 0, 1, 1}, above},
                {QStringLiteral("cloud-rain"), fill, rain(), {0, 0, 1, 1}, below}}},
        {QStringLiteral("cloud.snow.fill"),
            {{QStringLiteral("cloud-snow"), fill, white(), {0, 0, 1, 1}, above},
                {QStringLiteral("cloud-snow"), fill, snow(), {0, 0, 1, 1}, below}}},
        {QStringLiteral("cloud.bolt.rain.fill"),
            {{QStringLiteral("cloud-lightning"), fill, white(), {0, 0, 1, 1}, above},
                {QStringLiteral("cloud-lightning"), fill, VeskFinishColors::yellow(), {0, 0, 1, 1}, below}}},
        {QStringLiteral("cloud.fog.fill"),
            {{QStringLiteral("cloud-fog"), fill, white(), {0, 0, 1, 1}, aboveFog},
                {QStringLiteral("cloud-fog"), fill, fog(), {0, 0, 1, 1}, belowFog}}},
    };
    return layers;
}

// For a square of 20 at (10, 10), the fraction (0.4, 0, 0.6, 0.6) gives a side of 12 at (18, 10).
QRectF part(const QRectF& whole, const QRectF& fraction)
{
    return QRectF(whole.left() + fraction.left() * whole.width(), whole.top() + fraction.top() * whole.height(),
        fraction.width() * whole.width(), fraction.height() * whole.height());
}

} // namespace

// Looks in the catalogue alone; having layers does not make a name resolve.
bool Symbols::resolves(const QString& name)
{
    return catalogue().contains(name);
}

QStringList Symbols::names()
{
    QStringList list = catalogue().keys();
    // Hash keys come in no fixed order, so sorting makes the list repeatable.
    list.sort();
    return list;
}

bool Symbols::isMulticolor(const QString& name)
{
    return compositions().contains(name);
}

void Symbols::draw(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint, QFont::Weight weight)
{
    const auto found = catalogue().constFind(name);
    // An unknown name paints nothing and leaves a single warning.
    if (found == catalogue().constEnd()) {
        warnOnce(name);
        return;
    }
    const QString folder = found->fill ? QStringLiteral("fill") : weightFolder(weight);
    paintIcon(painter, iconPath(found->icon, folder), square(box), tint, found->turn);
}

QPixmap Symbols::pixmap(const QString& name, double side, const QColor& tint, QFont::Weight weight, double scale)
{
    QPixmap image(int(std::ceil(side * scale)), int(std::ceil(side * scale)));
    // Set before the painter opens, so drawing uses logical units and paintIcon reads the right
    // scale. A side of 16 at scale 2 fills 32 pixels.
    image.setDevicePixelRatio(scale);
    // A new pixmap's content is undefined, and an unknown name would leave it showing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    draw(painter, name, QRectF(0, 0, side, side), tint, weight);
    return image;
}

void Symbols::drawMulticolor(
    QPainter& painter, const QString& name, const QRectF& box, const QColor& tint, QFont::Weight weight)
{
    const auto layers = compositions().constFind(name);
    // The tint counts only in this fallback, as layers carry their own colours.
    if (layers == compositions().constEnd()) {
        draw(painter, name, box, tint, weight);
        return;
    }
    const QRectF whole = square(box);
    for (const Layer& layer : *layers) {
        const QRectF target = part(whole, layer.place);
        // Saved and restored for each layer, or one layer's clip would also cut the next.
        painter.save();
        // Intersecting keeps a clip the caller has already set.
        painter.setClipRect(part(target, layer.clip), Qt::IntersectClip);
        // The icon is drawn at its full place and the clip cuts it, so two halves of one icon line
        // up. An empty folder lets the layer follow the asked weight.
        paintIcon(painter, iconPath(layer.icon, layer.folder.isEmpty() ? weightFolder(weight) : layer.folder), target,
            layer.color, false);
        painter.restore();
    }
}

} // namespace vesk
