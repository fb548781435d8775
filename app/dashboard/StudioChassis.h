#pragma once

#include "shared/VeskFinish.h"
#include "shared/design/LayerCache.h"

#include <QColor>
#include <QGradientStops>
#include <QWidget>

namespace vesk {

// The dark hardware body around a row of controls: its content inset by 21 points, over a black
// rounded body under a gradient in the window's finish, with a light-to-dark bevel inside its
// 20-point continuous corners. Everything inside draws in the dark scheme, whatever the window
// shows. Decorative: it takes no input of its own.
class StudioChassis final : public QWidget {
    Q_OBJECT

public:
    static constexpr double padding = 21;
    static constexpr double cornerRadius = 20;

    explicit StudioChassis(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

    // The body's gradient from the top-leading to the bottom-trailing corner, over black.
    static QGradientStops bodyStops(VeskFinish finish);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    LayerCache m_body;
};

} // namespace vesk
