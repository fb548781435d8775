/*
 * Makes icons from an engine that draws the mark as a filled path, so it stays sharp at different
 * sizes. The colour scheme picks the ink, which the engine keeps along with an optional theme
 * name. Requests for pixels are painted into a transparent pixmap by the same paint method that
 * draws directly.
 */
#include "app/notch/StatusImage.h"

#include "shared/design/TelvarMark.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>

namespace vesk {

namespace {

class MarkEngine final : public QIconEngine {
public:
    MarkEngine(QColor ink, QString name) : m_ink(ink), m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // The 17-point mark of a 22-point menu bar keeps the same room around it in any tray slot.
        const double side = std::min(rect.width(), rect.height()) * 17.0 / 22.0;
        // The shorter side sets the size and the mark is centred: a 44 by 50 slot gives a 34-unit
        // mark.
        painter->fillPath(
            TelvarMark{}.path(QRectF(QRectF(rect).center() - QPointF(side, side) / 2, QSizeF(side, side))), m_ink);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // Size 22 at scale 2 gives 44 by 44 pixels. The ratio is set only after painting, because
        // the painter would otherwise apply the scale a second time.
        QPixmap pixmap(size * scale);
        pixmap.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the pixmap is changed and returned.
            QPainter painter(&pixmap);
            paint(&painter, QRect(QPoint(), pixmap.size()), mode, state);
        }
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        // The path can be drawn at other sizes too; this list answers callers that ask which sizes
        // exist.
        return {QSize(16, 16), QSize(22, 22), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    }

    QString iconName() override { return m_name; }
    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("tallowmere-mark"); }
    QIconEngine* clone() const override { return new MarkEngine(m_ink, m_name); }

private:
    QColor m_ink;
    QString m_name;
};

} // namespace

namespace {

QColor ink(platform::appearance::ColorScheme scheme)
{
    return TelvarMark::trayInk(
        scheme == platform::appearance::ColorScheme::dark ? TelvarMark::Tray::dark : TelvarMark::Tray::light);
}

} // namespace

QIcon StatusImage::icon(platform::appearance::ColorScheme scheme)
{
    // A name the desktop cannot resolve would leave hosts that prefer names with an empty slot.
    return QIcon(new MarkEngine(ink(scheme), QIcon::hasThemeIcon(symbolicName) ? symbolicName : QString()));
}

QIcon StatusImage::mark(platform::appearance::ColorScheme scheme)
{
    return QIcon(new MarkEngine(ink(scheme), QString()));
}

} // namespace vesk
