#pragma once

#include "platform/clock/Clock.h"

#include <QCursor>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace vesk {

// The custom pointers, built from the mark: the general pointer, the text beam over editable text
// and the move arrows over areas that drag a window.
enum class VeskCursorStyle { pointer, text, move };

// The cursor of a style for animation frame 0, 1 or 2 (the mark spread by 0, 1.25 and 2.5
// points); 32 by 32 points with the hot spot at the mark's centre. Made once per process.
QCursor cursor(VeskCursorStyle style, int frame);

// The cursor behind one view. Text and move areas show their cursor over their view. A pointer
// area (the root of a window) shows the pointer elsewhere and, on every left click inside its
// window, steps the cursor under the pointer through frames 1, 2, 1 and 0 with pauses of 26, 70
// and 28 milliseconds, unless the desktop asks for reduced motion.
class VeskCursorArea final : public QObject {
    Q_OBJECT

public:
    VeskCursorArea(QWidget& view, VeskCursorStyle style, platform::clock::Clock& clock);
    ~VeskCursorArea() override;

    VeskCursorStyle style() const { return m_style; }
    int cursorFrame() const { return m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updatePointer(std::optional<QPoint> global);
    void animateClick(QObject* receiver, QPoint global);
    void step(int frame, double wait, std::optional<int> next);
    QWidget* target(QPoint global, VeskCursorStyle* style) const;

    QWidget& m_view;
    VeskCursorStyle m_style;
    platform::clock::Clock& m_clock;
    int m_frame = 0;
    platform::clock::Handle m_animation;
    QPoint m_mouse;
    bool m_knowsMouse = false;
    QPointer<QWidget> m_applied;
};

// Places a cursor area of `style` behind `view`; the view owns it.
VeskCursorArea& veskCursor(
    QWidget& view, platform::clock::Clock& clock, VeskCursorStyle style = VeskCursorStyle::pointer);

} // namespace vesk
