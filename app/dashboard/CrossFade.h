#pragma once

#include <QPixmap>
#include <QWidget>

namespace vesk {

// A view as it was, laid over its parent while it fades out over the new one; takes no clicks.
class CrossFade final : public QWidget {
    Q_OBJECT

public:
    CrossFade(QPixmap before, const QString& name, QWidget* parent);

    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_before;
    double m_opacity = 1;
};

} // namespace vesk
