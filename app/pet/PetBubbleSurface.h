#pragma once

#include <QPainterPath>
#include <QWidget>

namespace vesk {

// The speech bubble's body, outline and tail; its text label is its only child.
class PetBubbleSurface final : public QWidget {
    Q_OBJECT

public:
    explicit PetBubbleSurface(QWidget* parent = nullptr);

    bool above() const { return m_above; }
    double tipX() const { return m_tipX; }
    void setShape(bool above, double tipX);

    // What the bubble covers at a size: the body with its tail, for cutting the window without a
    // compositor.
    static QPainterPath outline(const QSizeF& size, bool above, double tipX);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_above = true;
    double m_tipX = 0;
};

} // namespace vesk
