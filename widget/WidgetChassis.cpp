/*
 * Turns the stored appearance and finish and the host's environment into one WidgetLook, from
 * which faces take their colours. widgetChassis() settles the scheme and foreground once; the
 * palette and plate are then derived from the look on demand, so they cannot disagree with it.
 * applyChassis() passes the scheme on to child views, and paintContainer() draws the plate behind
 * them.
 */
#include "widget/WidgetChassis.h"

#include "platform/widgets/WidgetOutline.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/ViewEnvironment.h"

#include <QPainter>
#include <QWidget>

namespace vesk {

namespace {

bool dark(ColorScheme scheme)
{
    return scheme == ColorScheme::dark;
}

} // namespace

QColor WidgetPalette::ink() const
{
    return Finish::grey(dark(scheme) ? 0.97 : 0.1);
}

QColor WidgetPalette::secondary() const
{
    return Finish::grey(dark(scheme) ? 0.77 : 0.33);
}

// Built from the ink, so separators follow the scheme and differ from text in alpha alone.
QColor WidgetPalette::line() const
{
    QColor color = ink();
    color.setAlphaF(dark(scheme) ? 0.22f : 0.17f);
    return color;
}

// In the light scheme the yellow gives way to a much darker tone, whereas indicator() keeps the
// yellow in both schemes.
QColor WidgetPalette::accent() const
{
    if (finish == VeskFinish::monochrome)
        return ink();
    return dark(scheme) ? VeskFinishColors::yellow() : QColor::fromRgbF(0.48f, 0.32f, 0.035f);
}

QColor WidgetPalette::indicator() const
{
    return finish == VeskFinish::monochrome ? ink() : VeskFinishColors::yellow();
}

QColor WidgetPalette::surface() const
{
    return Finish::grey(dark(scheme) ? 0.155 : 0.925);
}

// The finish affects just the dark plate's starting colour; the light plate is the same for each
// finish.
QLinearGradient WidgetPlate::gradient(const QRectF& rect) const
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
    if (dark(scheme)) {
        gradient.setColorAt(0, chassis(finish));
        gradient.setColorAt(1, Finish::grey(0.085));
    } else {
        gradient.setColorAt(0, Finish::grey(0.99));
        gradient.setColorAt(1, QColor::fromRgbF(0.92f, 0.92f, 0.91f));
    }
    return gradient;
}

void WidgetPlate::paint(QPainter& painter, const QRectF& rect) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(platform::widgets::widgetOutline(rect), gradient(rect));
    painter.restore();
}

bool WidgetLook::shownInFull() const
{
    return environment.rendering == platform::widgets::RenderingMode::fullColor && environment.backgroundVisible;
}

// Scales the alpha the foreground already has instead of replacing it: a foreground at 0.5 with
// opacity 0.6 comes out at 0.3.
QColor WidgetLook::primary(double opacity) const
{
    QColor color = foreground;
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

WidgetLook widgetChassis(std::optional<VeskAppearance> appearance, std::optional<VeskFinish> finish,
    const platform::widgets::WidgetEnvironment& environment)
{
    // The order matters: shownInFull() reads the environment, and palette() reads the scheme and
    // finish, so the foreground has to come last.
    WidgetLook look;
    look.environment = environment;
    look.finish = finish.value_or(VeskFinish::graphite);
    look.scheme = environment.scheme;
    // An appearance that names no scheme of its own falls back to the host's.
    if (look.shownInFull() && appearance)
        look.scheme = scheme(*appearance).value_or(environment.scheme);
    // Tinted, the scheme's label colour, as the desktop's own widgets draw.
    look.foreground = look.shownInFull() ? look.palette().ink() : Finish::text(look.scheme);
    return look;
}

WidgetLook widgetChassis(
    const std::optional<VeskSnapshot>& sample, const platform::widgets::WidgetEnvironment& environment)
{
    return widgetChassis(
        sample ? sample->appearance : std::nullopt, sample ? sample->finish : std::nullopt, environment);
}

void applyChassis(QWidget& content, const WidgetLook& look)
{
    ViewEnvironment::imposeScheme(content, look.scheme);
}

void paintContainer(QPainter& painter, const QRectF& rect, const WidgetLook& look)
{
    if (look.environment.backgroundVisible)
        look.plate().paint(painter, rect);
}

} // namespace vesk
