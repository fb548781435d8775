#pragma once

#include "shared/Geometry.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace vesk {

// What the user draws on while marking an area: the dimmed desktop, the selection cut clear with a
// white outline, and one line of instructions. Selections are in view points with the origin at
// the bottom-left and y up, so adding the screen frame's origin gives screen points. A drag
// shorter than the mode's minimum is refused on the spot; Return saves the working rectangle
// (the selection, else a 176 by 156 one in the middle) untested, the arrows move or resize it.
class BoundarySurface final : public QWidget {
    Q_OBJECT

public:
    static constexpr double areaMinimum = 44;  // the shorter side of a widget area
    static constexpr double panelMinimum = 40; // the longer side of a panel stretch
    static constexpr double nudge = 8;
    static constexpr Size defaultSize{176, 156};

    explicit BoundarySurface(bool dock, QWidget* parent = nullptr);

    bool dock() const { return m_dock; }
    const std::optional<Rect>& selection() const { return m_selection; }
    bool tooSmall() const { return m_tooSmall; }
    QString instruction() const;
    // The picture of the desktop taken before the surface opened, drawn dimmed where no compositor
    // shows what lies behind; a null image draws nothing there.
    void setBackdrop(QImage backdrop);
    const QImage& backdrop() const { return m_backdrop; }
    // Back to a fresh marking: no drawing, no selection, no refusal.
    void clear();

    // The platform's text form of a rectangle: "{{x, y}, {w, h}}".
    static QString describe(const Rect& rect);

signals:
    // A selection to save, or none to cancel the marking.
    void completed(std::optional<vesk::Rect> selection);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Point viewPoint(QPointF position) const;
    QRectF toWidget(const Rect& rect) const;
    Rect working() const;
    void setAccessibleValue(const QString& value);
    // Repaints only where the selection was and is: a drag redraws two outlines, not the screen.
    void setSelection(const std::optional<Rect>& selection);

    bool m_dock;
    std::optional<Point> m_start;
    std::optional<Rect> m_selection;
    bool m_tooSmall = false;
    QImage m_backdrop;
};

} // namespace vesk
