#pragma once

#include <QWidget>

#include <functional>

namespace vesk {

// The closed strip as a plain black shape hanging from the top edge; a click calls `clicked`.
class NotchIdleShape final : public QWidget {
    Q_OBJECT

public:
    explicit NotchIdleShape(std::function<void()> clicked);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_clicked;
};

} // namespace vesk
