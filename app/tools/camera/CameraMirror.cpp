/*
 * Opens and closes one floating camera window and reports why it could not open. A toggle either
 * closes, opens at once, waits for the permission answer or refuses. Opening builds the window and
 * its view on the main thread, then queues the session's start; closing drops both and queues the
 * stop behind it. The session pointer is shared with those jobs, so it outlives the mirror's own
 * hold on it, and a failed start comes back through a signal that closes the mirror again.
 */
#include "app/tools/camera/CameraMirror.h"

#include "app/notch/QuickPanelWindow.h"
#include "app/tools/camera/CameraMirrorView.h"
#include "platform/executor/Executor.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"
#include "shared/Observed.h"
#include "shared/design/Shapes.h"

namespace vesk {

using platform::camera::Authorization;
using platform::camera::Failure;

namespace {
const QString noCamera = QStringLiteral("No camera is available.");
const QString busy = QStringLiteral("The camera is busy.");
const QString refused = QStringLiteral("Camera access is off for Tallowmere.");
const QString deniedEarlier =
    QStringLiteral("Camera access is off for Tallowmere. Turn it on in your desktop's settings.");
} // namespace

CameraMirror::CameraMirror(Platform platform, QObject* parent)
    : QObject(parent),
      m_camera(platform.camera),
      m_queue(platform.cameraQueue),
      m_screens(platform.screens),
      m_windows(platform.windows)
{
    connect(&m_camera, &platform::camera::Camera::accessAnswered, this, [this](bool granted) {
        // An answer nobody here is waiting for must not open a window or report a refusal.
        if (!m_pending)
            return;
        const Pending pending = *m_pending;
        m_pending.reset();
        if (granted)
            show(pending.below, pending.on);
        else
            refuse(refused);
    });
}

CameraMirror::~CameraMirror()
{
    // The queue and the windows service are still used here, so they must outlive the mirror.
    close();
}

QuickPanelWindow* CameraMirror::window() const
{
    return m_window;
}

CameraMirrorView* CameraMirror::view() const
{
    return m_window ? qobject_cast<CameraMirrorView*>(m_window->contentView()) : nullptr;
}

void CameraMirror::toggle(const std::optional<Rect>& below, const std::optional<platform::screens::Screen>& on)
{
    if (m_open) {
        close();
        return;
    }
    switch (m_camera.authorization()) {
    case Authorization::notDetermined:
        // The desktop has no program activation to ask for; the camera's own prompt comes forward.
        m_pending = Pending{below, on};
        // The position is stored before asking, so an answer that arrives during this call still
        // finds it.
        m_camera.requestAccess();
        break;
    case Authorization::authorized:
        show(below, on);
        break;
    case Authorization::restricted:
    case Authorization::denied:
        refuse(deniedEarlier);
        break;
    }
}

Point CameraMirror::origin(const std::optional<Rect>& below, const std::optional<platform::screens::Screen>& screen)
{
    // In y-up space the window's origin is its bottom edge: a rectangle with midX 800 and minY 900
    // gives (640, 690), which puts the window's top 10 points below it.
    if (below)
        return {below->midX() - width / 2, below->minY() - height - gapBelowRect};
    // Centred on the full frame but hung from the visible one: a visible top of 1000 gives y =
    // 788.
    if (screen)
        return {screen->frame.midX() - width / 2, screen->visibleFrame.maxY() - height - gapBelowTop};
    return {0, 0};
}

void CameraMirror::show(const std::optional<Rect>& below, const std::optional<platform::screens::Screen>& on)
{
    // A second pass would overwrite m_window and m_session, leaving the first window up with
    // nothing to close it.
    if (m_open)
        return;
    // Device and session are settled before any window exists, so a refusal has nothing to undo.
    const auto device = m_camera.defaultDevice();
    if (!device) {
        refuse(noCamera);
        return;
    }
    std::shared_ptr<platform::camera::Session> session = m_camera.session(*device);
    if (!session) {
        refuse(noCamera);
        return;
    }
    const auto screen = on ? on : m_screens.mainScreen();
    const Point at = origin(below, screen);

    auto* window = new QuickPanelWindow(m_screens, title);
    window->usesExplicitFrame = true;
    using platform::windows::Level;
    m_windows.setLevel(*window, Level::floating);
    m_windows.setAllDesktops(*window, true);
    m_windows.setSkipsTaskbar(*window, true);
    m_windows.setSkipsPager(*window, true);
    // It takes the focus only when clicked, so Escape works after a click.
    m_windows.setNonActivating(*window, true);
    // Without a compositor the clear corners would show black.
    m_windows.setOutline(*window, [](const QSizeF& size) {
        return Shapes::continuousRoundedRect(QRectF(QPointF(0, 0), size), CameraMirrorView::cornerRadius);
    });
    // The window is deleted later and can outlive the mirror, so its callback checks that the
    // mirror is still there.
    QPointer self(this);
    window->dismiss = [self] {
        if (self)
            self->close();
    };
    auto* view = new CameraMirrorView(*session);
    view->setPresenter(m_windows.presenter(*view));
    connect(view, &CameraMirrorView::closeRequested, this, &CameraMirror::close);
    connect(view, &CameraMirrorView::dragged, window, [window](const QPoint& delta) {
        // Qt's space grows downwards, the frame's upwards.
        window->setFrame(window->frame().offsetBy(delta.x(), -delta.y()));
    });
    connect(view, &CameraMirrorView::pressed, window, &QuickPanelWindow::makeKeyAndOrderFront);
    window->setContentView(view);
    window->setFrame(Rect::make(at.x, at.y, width, height));
    window->orderFrontRegardless();

    m_window = window;
    m_session = session;
    // Connected before the start is queued, so a failure cannot be emitted unheard.
    connect(session.get(), &platform::camera::Session::failed, this, &CameraMirror::failed);
    // Window and session are already in place, so a handler of either signal can use window() and
    // view().
    setMessage(std::nullopt);
    setOpen(true);

    // The job holds the session until it has run, whatever happens to the mirror meanwhile.
    m_queue.submit(
        [session](std::stop_token) mutable -> std::function<void()> {
            const auto failure = session->start();
            // The session ends on the main thread, where it lives.
            return [session = std::move(session), failure] {
                if (failure)
                    emit session->failed(*failure);
            };
        },
        {});
}

void CameraMirror::failed(Failure failure)
{
    // Only the current session may close the mirror; a late failure from an earlier one would
    // otherwise take down its successor.
    if (!m_session || sender() != m_session.get())
        return;
    // Closing comes first, so whoever hears the refusal already sees the mirror closed.
    close();
    refuse(failure == Failure::busy ? busy : noCamera);
}

void CameraMirror::close()
{
    // Moving the pointer out empties m_session, so a repeated close() queues no second stop. The
    // queue's single worker runs this stop after the start, even when the mirror closes before the
    // camera is up.
    if (auto session = std::move(m_session)) {
        disconnect(session.get(), nullptr, this, nullptr);
        m_queue.submit(
            [session](std::stop_token) mutable -> std::function<void()> {
                session->stop();
                // The session ends on the main thread, where it lives.
                return [session = std::move(session)] {};
            },
            {});
    }
    if (QuickPanelWindow* window = m_window) {
        // Cleared before hiding, so a close() re-entered from there finds no window and does not
        // delete it twice.
        m_window = nullptr;
        window->orderOut();
        // Closing may start inside the window's own button or key handler.
        window->deleteLater();
    }
    setOpen(false);
}

void CameraMirror::setOpen(bool open)
{
    assignObserved(this, m_open, open, &CameraMirror::isOpenChanged);
}

void CameraMirror::setMessage(std::optional<QString> message)
{
    assignObserved(this, m_message, std::move(message), &CameraMirror::messageChanged);
}

void CameraMirror::refuse(const QString& message)
{
    // The message stays until the next successful show() clears it; close() leaves it alone.
    setMessage(message);
    emit couldNotOpen(message);
}

} // namespace vesk
