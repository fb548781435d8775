#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <vector>

namespace vesk {

// A segmented bar of a fraction, such as a volume's used share: rounded cells about 7 points
// apart, the filled share in the finish's active fill and the rest in the line grey. It fills its
// frame; decorative and hidden from assistive tools (its owner shows the figures).
class CapacityStrip final : public QWidget {
    Q_OBJECT

public:
    explicit CapacityStrip(double fraction = 0, QWidget* parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

    // The cells of a strip of `size`: ⌊width / 7⌋ of them but at least one, each the step less 2
    // points wide (at least 1), full height.
    static std::vector<QRectF> cells(QSizeF size);
    // How far from the leading edge the fill reaches; a fraction outside 0...1 or not finite is
    // held to it (not a number gives none).
    static double fillWidth(double width, double fraction);

    QSize sizeHint() const override { return {140, 13}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction;
};

} // namespace vesk
