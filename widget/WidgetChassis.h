#pragma once

#include "platform/widgets/WidgetEnvironment.h"
#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"
#include "shared/VeskSnapshot.h"
#include "shared/design/Finish.h"

#include <QColor>
#include <QLinearGradient>
#include <QRectF>

#include <optional>

class QPainter;
class QWidget;

namespace vesk {

// The six colours faces and chassis pieces paint with, for one scheme and finish.
struct WidgetPalette {
    ColorScheme scheme = ColorScheme::light;
    VeskFinish finish = VeskFinish::graphite;

    QColor ink() const;
    QColor secondary() const;
    QColor line() const;
    QColor accent() const;
    QColor indicator() const;
    QColor surface() const;
};

// The gradient plate behind every widget, top-leading to bottom-trailing.
struct WidgetPlate {
    ColorScheme scheme = ColorScheme::light;
    VeskFinish finish = VeskFinish::graphite;

    QLinearGradient gradient(const QRectF& rect) const;
    // Fills the widget's rounded container.
    void paint(QPainter& painter, const QRectF& rect) const;
};

// What the chassis hands the content of a face: the look every piece inside reads.
struct WidgetLook {
    ColorScheme scheme = ColorScheme::light;
    VeskFinish finish = VeskFinish::graphite;
    QColor foreground;
    platform::widgets::WidgetEnvironment environment;

    // Drawn in its own colours on its plate; otherwise the desktop tints it.
    bool shownInFull() const;
    WidgetPalette palette() const { return {scheme, finish}; }
    // What pieces draw "primary" with: the foreground the chassis set.
    QColor primary() const { return foreground; }
    // `primary` at an opacity.
    QColor primary(double opacity) const;
    // Secondary text: the palette's in full colour, else the primary colour dimmed.
    QColor secondary() const { return shownInFull() ? palette().secondary() : primary(0.6); }
    WidgetPlate plate() const { return {scheme, finish}; }
};

// The look of a face given the stored appearance and finish and the host's environment: shown in
// full, the stored appearance picks the scheme and ink is the foreground; otherwise the host's
// scheme and the primary colour apply, whatever was stored.
WidgetLook widgetChassis(std::optional<VeskAppearance> appearance, std::optional<VeskFinish> finish,
    const platform::widgets::WidgetEnvironment& environment);

// The look of a face for the snapshot an entry shows: its appearance and finish, none of either
// without a snapshot.
WidgetLook widgetChassis(
    const std::optional<VeskSnapshot>& sample, const platform::widgets::WidgetEnvironment& environment);

// Gives `content` and the design views inside it the look's scheme; the finish the pieces take
// from the look itself.
void applyChassis(QWidget& content, const WidgetLook& look);

// Paints the container background: the plate, only where the host shows backgrounds.
void paintContainer(QPainter& painter, const QRectF& rect, const WidgetLook& look);

} // namespace vesk
