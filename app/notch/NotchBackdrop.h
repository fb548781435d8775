#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

#include <array>
#include <optional>
#include <utility>

namespace vesk {

// What the open panel stands on.
enum class NotchBackdrop { black, tint, glass, picture };

constexpr auto vesk_raw_names(NotchBackdrop)
{
    return std::array{
        std::pair{NotchBackdrop::black, "black"},
        std::pair{NotchBackdrop::tint, "tint"},
        std::pair{NotchBackdrop::glass, "glass"},
        std::pair{NotchBackdrop::picture, "picture"},
    };
}

QString title(NotchBackdrop backdrop);

// The colour family of the tint backdrop.
enum class NotchTint { violet, ocean, forest, ember, rose, gold };

constexpr auto vesk_raw_names(NotchTint)
{
    return std::array{
        std::pair{NotchTint::violet, "violet"},
        std::pair{NotchTint::ocean, "ocean"},
        std::pair{NotchTint::forest, "forest"},
        std::pair{NotchTint::ember, "ember"},
        std::pair{NotchTint::rose, "rose"},
        std::pair{NotchTint::gold, "gold"},
    };
}

QString title(NotchTint tint);
// The gradient's two sRGB colours, top leading first.
std::pair<QColor, QColor> colors(NotchTint tint);

namespace backdrops {
inline const QString backdropKey = QStringLiteral("vesk-panel-backdrop");
inline const QString tintKey = QStringLiteral("vesk-panel-backdrop-tint");
// A stored value naming no case reads as the default.
NotchBackdrop backdropFrom(const std::optional<QString>& stored);
NotchTint tintFrom(const std::optional<QString>& stored);
} // namespace backdrops

// Draws a backdrop behind the panel's content; decoration only.
class NotchBackdropLayer : public QWidget {
    Q_OBJECT

public:
    NotchBackdropLayer(
        NotchBackdrop backdrop, NotchTint tint, std::optional<QImage> picture, QWidget* parent = nullptr);

    // The layer inside `rect`; the caller clips it to its shape.
    static void paint(QPainter& painter, const QRectF& rect, NotchBackdrop backdrop, NotchTint tint,
        const std::optional<QImage>& picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NotchBackdrop m_backdrop;
    NotchTint m_tint;
    std::optional<QImage> m_picture;
};

} // namespace vesk
