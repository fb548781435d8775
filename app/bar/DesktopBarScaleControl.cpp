/*
 * Maps a slider with whole-number stops to the bar's scale and back. A drag goes to the controller
 * as begin, preview and finish, while a step without holding the knob sets the scale directly.
 * Nothing here updates the percentage itself: both displays follow the controller's change signal.
 */
#include "app/bar/DesktopBarScaleControl.h"

#include "app/bar/DesktopBarController.h"
#include "shared/design/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <cmath>

namespace vesk {

namespace {

constexpr double step = 0.05;

} // namespace

// Rounding to the nearest stop absorbs floating-point error: 0.15 above the minimum divides to
// slightly less than 3, which a plain cast would turn into 2.
int DesktopBarScaleControl::position(double scale)
{
    return static_cast<int>(std::lround((scale - DesktopBarController::minimumScale) / step));
}

double DesktopBarScaleControl::scaleAt(int position)
{
    return DesktopBarController::minimumScale + position * step;
}

DesktopBarScaleControl::DesktopBarScaleControl(
    DesktopBarController& bar, const QString& identifier, std::function<void()> willChange, QWidget* parent)
    : QWidget(parent), m_bar(bar), m_willChange(std::move(willChange))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Size"), this);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(identifier);
    m_slider->setAccessibleName(QStringLiteral("Desktop Bar size"));
    m_slider->setRange(0, position(DesktopBarController::maximumScale));
    // Arrow and page steps both move one stop, which is 5 percentage points.
    m_slider->setSingleStep(1);
    m_slider->setPageStep(1);
    m_percent = new QLabel(this);
    m_percent->setObjectName(identifier + QStringLiteral("-percent"));
    m_percent->setFont(Fonts::font(13));
    // A fixed width keeps the slider from changing length when the number gains or loses a digit.
    m_percent->setFixedWidth(42);
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addWidget(m_slider, 1, Qt::AlignVCenter);
    layout->addWidget(m_percent, 0, Qt::AlignVCenter);

    const auto willChangeNow = [this] {
        // The callback is optional. It runs before the controller is touched, so the caller still
        // sees the old scale.
        if (m_willChange)
            m_willChange();
    };
    connect(m_slider, &QSlider::sliderPressed, this, [this, willChangeNow] {
        willChangeNow();
        m_bar.beginResizing();
        m_adjusting = true;
    });
    // Previews just between press and release, while the controller is in its resizing state.
    connect(m_slider, &QSlider::sliderMoved, this, [this](int value) {
        if (m_adjusting)
            m_bar.previewScale(scaleAt(value));
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_bar.finishResizing();
        m_adjusting = false;
    });
    // Steps taken without holding the knob; the position already holds the new value.
    connect(m_slider, &QSlider::actionTriggered, this, [this, willChangeNow](int action) {
        // Drags are handled by the three connections above; letting them through here would set
        // the scale a second time.
        if (action == QAbstractSlider::SliderMove || m_slider->isSliderDown())
            return;
        willChangeNow();
        // Qt emits actionTriggered before value() is updated, so the new stop has to be read from
        // sliderPosition().
        m_bar.setScale(scaleAt(m_slider->sliderPosition()));
    });
    connect(&bar, &DesktopBarController::configurationChanged, this, &DesktopBarScaleControl::follow);
    follow();
}

// While the knob is held, just the percentage is refreshed, as moving the slider to a rounded stop
// would fight the pointer. Signals are blocked so that a change from the controller is not
// announced as a change of the slider. The percentage is rounded because 1.15 times 100 comes out
// just under 115.
void DesktopBarScaleControl::follow()
{
    {
        const QSignalBlocker quiet(m_slider);
        if (!m_slider->isSliderDown())
            m_slider->setValue(position(m_bar.scale()));
    }
    // std::lround takes halves away from zero.
    m_percent->setText(QString::number(std::lround(m_bar.scale() * 100)) + QStringLiteral("%"));
}

} // namespace vesk
