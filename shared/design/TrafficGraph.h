#pragma once

#include "shared/TrafficRate.h"

#include <QWidget>

#include <vector>

namespace vesk {

// The small line graph of recent traffic: four grid lines, then the up rates dashed in the
// secondary ink and the down rates solid in the text ink over them, scaled to their own peak, on
// 45 slotCount with the newest rate at the right edge. Hidden from assistive tools; the host labels it.
class TrafficGraph : public QWidget {
    Q_OBJECT

public:
    static constexpr int slotCount = 45;

    explicit TrafficGraph(std::vector<TrafficRate> points = {}, double height = 78, QWidget* parent = nullptr);

    void setPoints(std::vector<TrafficRate> points);
    const std::vector<TrafficRate>& points() const { return m_points; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TrafficRate> m_points;
};

} // namespace vesk
