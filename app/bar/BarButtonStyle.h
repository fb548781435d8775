#pragma once

#include <QAbstractButton>

#include <functional>

class QPainter;

namespace vesk {

// The look of every button on the bar's face: the whole frame takes clicks, transparent parts
// too, and the label dims while the button is held; no ground, border, hover look or motion.
struct BarButtonStyle {
    static constexpr double pressedOpacity = 0.64;
    static double opacity(bool pressed) { return pressed ? pressedOpacity : 1; }
};

// A button of the bar's face in that style; `label` draws its content into the given rectangle.
class BarButton final : public QAbstractButton {
    Q_OBJECT

public:
    using Label = std::function<void(QPainter&, const QRectF&)>;
    explicit BarButton(Label label, QWidget* parent = nullptr);

    void setLabel(Label label);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Label m_label;
};

} // namespace vesk
