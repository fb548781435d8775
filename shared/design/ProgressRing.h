#pragma once

#include <QWidget>

namespace vesk {

// The small progress indicator of running work: an open ring in the secondary ink, 16 points.
class ProgressRing final : public QWidget {
    Q_OBJECT

public:
    // `label` is what assistive tools read ("Measuring").
    explicit ProgressRing(const QString& label, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vesk
