/*
 * Turns a backdrop choice into names, colours and pixels. Stored text becomes an enum value
 * through the raw names, with a default when it is missing or unknown. The layer widget keeps its
 * choice from construction and its paint event hands it to the static paint(), which works from
 * its arguments alone and so can also draw without a layer widget.
 */
#include "app/notch/NotchBackdrop.h"

#include "shared/Json.h"
#include "shared/design/Accessibility.h"

#include <QPainter>
#include <QRadialGradient>

namespace vesk {

QString title(NotchBackdrop backdrop)
{
    switch (backdrop) {
    case NotchBackdrop::black:
        return QStringLiteral("Black");
    case NotchBackdrop::tint:
        return QStringLiteral("Color");
    case NotchBackdrop::glass:
        return QStringLiteral("Glass");
    case NotchBackdrop::picture:
        return QStringLiteral("Picture");
    }
    return {};
}

QString title(NotchTint tint)
{
    // The raw name doubles as the label, "violet" giving "Violet", so renaming a case in the raw
    // table changes both the label and the stored text. The name must not be empty, since its
    // first letter is written.
    QString raw = rawText(tint);
    raw[0] = raw[0].toUpper();
    return raw;
}

std::pair<QColor, QColor> colors(NotchTint tint)
{
    const auto rgb = [](double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); };
    switch (tint) {
    case NotchTint::violet:
        return {rgb(0.33, 0.2, 0.78), rgb(0.75, 0.3, 0.75)};
    case NotchTint::ocean:
        return {rgb(0.05, 0.3, 0.62), rgb(0.1, 0.62, 0.78)};
    case NotchTint::forest:
        return {rgb(0.05, 0.32, 0.22), rgb(0.42, 0.48, 0.16)};
    case NotchTint::ember:
        return {rgb(0.7, 0.12, 0.14), rgb(0.95, 0.45, 0.2)};
    case NotchTint::rose:
        return {rgb(0.62, 0.18, 0.4), rgb(0.95, 0.55, 0.6)};
    case NotchTint::gold:
        return {rgb(0.45, 0.32, 0.08), rgb(0.95, 0.75, 0.25)};
    }
    return {};
}

namespace backdrops {

NotchBackdrop backdropFrom(const std::optional<QString>& stored)
{
    return stored ? fromRawText<NotchBackdrop>(*stored).value_or(NotchBackdrop::black) : NotchBackdrop::black;
}

NotchTint tintFrom(const std::optional<QString>& stored)
{
    return stored ? fromRawText<NotchTint>(*stored).value_or(NotchTint::violet) : NotchTint::violet;
}

} // namespace backdrops

NotchBackdropLayer::NotchBackdropLayer(
    NotchBackdrop backdrop, NotchTint tint, std::optional<QImage> picture, QWidget* parent)
    : QWidget(parent), m_backdrop(backdrop), m_tint(tint), m_picture(std::move(picture))
{
    hideFromAccessibility(*this);
    // Clicks pass through to whatever lies beneath the layer.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void NotchBackdropLayer::paint(
    QPainter& painter, const QRectF& r, NotchBackdrop backdrop, NotchTint tint, const std::optional<QImage>& picture)
{
    const auto black = [](double opacity) { return QColor::fromRgbF(0, 0, 0, float(opacity)); };
    switch (backdrop) {
    case NotchBackdrop::black:
        painter.fillRect(r, Qt::black);
        return;
    case NotchBackdrop::tint: {
        const auto [first, second] = colors(tint);
        QLinearGradient diagonal(r.topLeft(), r.bottomRight());
        diagonal.setColorAt(0, first);
        diagonal.setColorAt(1, second);
        painter.fillRect(r, diagonal);
        // The highlight has a fixed radius of 420 from the top right corner. Past that distance
        // the last, fully transparent colour continues, so a larger panel gets no visible edge.
        QRadialGradient shine(r.topRight(), 420);
        shine.setColorAt(0, QColor::fromRgbF(1, 1, 1, 0.16f));
        shine.setColorAt(1, QColor::fromRgbF(1, 1, 1, 0));
        painter.fillRect(r, shine);
        painter.fillRect(r, black(0.18));
        return;
    }
    case NotchBackdrop::glass:
        // Where the compositor blurs behind the window this fill lies over the blur; without one it
        // stays a dark translucent sheet.
        painter.fillRect(r, QColor::fromRgbF(0.16f, 0.16f, 0.18f, 0.72f));
        // The two fills together cover about 80 percent: the first lets 0.28 through and the
        // second 0.72 of that, which leaves roughly 0.2.
        painter.fillRect(r, black(0.28));
        return;
    case NotchBackdrop::picture: {
        // An empty optional and a null image are treated alike, and black keeps the panel opaque.
        if (!picture || picture->isNull()) {
            painter.fillRect(r, Qt::black);
            return;
        }
        // Scaled to fill, centred, the overflow cut.
        const QSizeF fill = QSizeF(picture->size()).scaled(r.size(), Qt::KeepAspectRatioByExpanding);
        // A 400 by 200 picture in a 100 by 100 rectangle becomes 200 by 100, so 50 is cut from
        // each side.
        const QRectF target(
            r.center().x() - fill.width() / 2, r.center().y() - fill.height() / 2, fill.width(), fill.height());
        painter.save();
        // Intersecting keeps the clip the caller has set; replacing it would let the picture spill
        // out of the caller's shape. The save and restore around it also undo the render hint.
        painter.setClipRect(r, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *picture);
        painter.restore();
        // The shade is heavier at the top, 0.55 against 0.35 at the bottom.
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, black(0.55));
        shade.setColorAt(1, black(0.35));
        painter.fillRect(r, shade);
        return;
    }
    }
}

void NotchBackdropLayer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QRectF(rect()), m_backdrop, m_tint, m_picture);
}

} // namespace vesk
