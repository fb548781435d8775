#pragma once

#include "shared/VeskFinish.h"
#include "shared/design/Finish.h"
#include "shared/design/LayerCache.h"

#include <QColor>
#include <QWidget>

#include <utility>

namespace vesk {

// The rounded container of dashboard sections and storage views: the content inset by `padding`
// on every edge, stretched to the full width offered, over a gradient in the window's finish and
// scheme with a 1-point border inside its 16-point continuous corners.
class Panel : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 16;

    Panel(QWidget* content, bool lifted, double padding = 23, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    bool lifted() const { return m_lifted; }
    double padding() const { return m_padding; }

    // The gradient's colours from the top-leading to the bottom-trailing corner.
    static std::pair<QColor, QColor> gradient(bool lifted, VeskFinish finish, ColorScheme scheme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
    bool m_lifted;
    double m_padding;
    LayerCache m_ground;
};

} // namespace vesk
