#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QSlider;

namespace vesk {

class DesktopBarController;

// The "Size" slider of the bar: 0.65 to 1.6 in steps of 0.05 beside the scale as a percent. Holding
// the knob runs `willChange`, then resizes the bar live and saves once on release; a step without
// a drag (keys, a click in the groove, the wheel) runs `willChange` and sets the scale at once. A
// scale that changes elsewhere only moves the knob. The slider is named by `identifier`.
class DesktopBarScaleControl final : public QWidget {
    Q_OBJECT

public:
    DesktopBarScaleControl(DesktopBarController& bar, const QString& identifier = QStringLiteral("desktop-bar-size"),
        std::function<void()> willChange = {}, QWidget* parent = nullptr);

    QSlider& slider() const { return *m_slider; }
    QLabel& percent() const { return *m_percent; }
    bool adjusting() const { return m_adjusting; }

    static int position(double scale);
    static double scaleAt(int position);

private:
    void follow();

    DesktopBarController& m_bar;
    std::function<void()> m_willChange;
    QSlider* m_slider = nullptr;
    QLabel* m_percent = nullptr;
    bool m_adjusting = false;
};

} // namespace vesk
