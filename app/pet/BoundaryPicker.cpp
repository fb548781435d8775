/*
 * Hosts the drawing surface in a window over one screen and turns its result from surface points
 * into screen points. open() shows the window with a cleared surface, takeInput() then claims the
 * input, and closePicker() gives it back and hides the window. m_grabbed pairs each successful
 * grab with one release, in closePicker() or in the destructor.
 */
#include "app/pet/BoundaryPicker.h"

#include "app/pet/BoundarySurface.h"
#include "platform/screens/Space.h"
#include "platform/windows/Windows.h"
#include "shared/design/Accessibility.h"

#include <QVBoxLayout>

namespace vesk {

BoundaryPicker::BoundaryPicker(const platform::screens::Screen& screen, bool dock, platform::windows::Windows& windows,
    const platform::screens::Space& space, QWidget* parent)
    : QWidget(parent,
        Qt::Window | Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::WindowStaysOnTopHint
            | Qt::NoDropShadowWindowHint),
      m_screen(screen),
      m_dock(dock),
      m_windows(windows),
      m_qtFrame(space.toQt(screen.frame)),
      m_surface(new BoundarySurface(dock))
{
    setObjectName(QStringLiteral("widget-boundary-picker"));
    setWindowTitle(title);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    markAsGroup(*m_surface);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The surface was made without a parent; adding it to the layout makes it a child of this
    // window, which then owns it.
    layout->addWidget(m_surface);
    setGeometry(m_qtFrame.toRect());
    setFocusProxy(m_surface);
    m_windows.setLevel(*this, platform::windows::Level::popUp);
    m_windows.setAllDesktops(*this, true);
    m_windows.setSkipsTaskbar(*this, true);
    m_windows.setSkipsPager(*this, true);

    QPointer<QWidget> self(this);
    connect(m_surface, &BoundarySurface::completed, this, [this, self](std::optional<Rect> selection) {
        // The surface's window gone: the pick counts as a cancel.
        if (!self || !selection) {
            emit completed(std::nullopt, m_screen);
            return;
        }
        // The surface counts from its own lower left corner, so the screen's origin is added: on a
        // screen at (1920, 0), a selection at (100, 50) becomes (2020, 50).
        emit completed(selection->offsetBy(m_screen.frame.minX(), m_screen.frame.minY()), m_screen);
    });
}

BoundaryPicker::~BoundaryPicker()
{
    if (m_grabbed)
        m_windows.releaseInput(*this);
}

void BoundaryPicker::open()
{
    m_surface->clear();
    // Nothing would show through the clear pixels: the desktop as it was just before stands in.
    m_surface->setBackdrop(m_windows.compositing() ? QImage() : m_windows.desktopPixels(m_qtFrame.toRect()));
    setGeometry(m_qtFrame.toRect());
    // Shown only after the picture is taken, or the window could end up in its own backdrop.
    show();
    raise();
}

bool BoundaryPicker::takeInput()
{
    activateWindow();
    m_surface->setFocus(Qt::ActiveWindowFocusReason);
    // A grab already held is not asked for again, while a refused one can be retried by another
    // call.
    if (!m_grabbed)
        m_grabbed = m_windows.grabInput(*this);
    return m_grabbed;
}

void BoundaryPicker::closePicker()
{
    if (m_grabbed) {
        m_windows.releaseInput(*this);
        m_grabbed = false;
    }
    hide();
    // The picture of the desktop is of no use until the next opening takes another.
    m_surface->setBackdrop({});
}

} // namespace vesk
