/*
 * Opens the conversation window by growing it down from its top edge, and shrinks it away again on
 * closing. `show` sets up a window, hands it to `m_owned` and points `m_window` at it; `close`
 * moves it to `m_closing`, and the end of the closing motion gives it up. Both go through
 * `animate`, which keeps one motion per window in `m_motion`. A closing window and a newly opened
 * one can therefore exist side by side.
 */
#include "app/services/assistant/AssistantPanel.h"

#include "app/notch/QuickPanelWindow.h"
#include "app/services/assistant/AssistantWindowView.h"
#include "platform/appearance/DesktopAppearance.h"
#include "platform/screens/Screens.h"
#include "platform/windows/Windows.h"
#include "shared/design/ViewEnvironment.h"

#include <algorithm>

namespace vesk {

namespace {

// The thinnest strip the window opens from and closes to.
constexpr double strip = 8;

// The lower edge and the height are blended alike, so two rectangles with the same top keep that
// top at every `t`, and only the lower edge seems to move.
Rect between(const Rect& from, const Rect& to, double t)
{
    const auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return Rect::make(mix(from.minX(), to.minX()), mix(from.minY(), to.minY()), mix(from.width(), to.width()),
        mix(from.height(), to.height()));
}

} // namespace

AssistantPanel::AssistantPanel(Platform platform, QObject* parent)
    : QObject(parent),
      m_clock(platform.clock),
      m_screens(platform.screens),
      m_windows(platform.windows),
      m_appearance(platform.appearance)
{
    m_animator = std::make_unique<Animator>(m_clock, [this] { return m_appearance && m_appearance->reduceMotion(); });
}

AssistantPanel::~AssistantPanel()
{
    // Reset by hand while `m_motion` is still alive: that map is declared later, so it would
    // otherwise be destroyed first, and the animation callbacks use it.
    m_animator.reset();
}

Rect AssistantPanel::frameFor(const platform::screens::Screen& screen, const std::optional<Rect>& notch)
{
    const double notchHeight = notch ? notch->height() : 0;
    const double windowHeight = notchHeight + height;
    const double centre = notch ? notch->midX() : screen.frame.midX();
    double left = std::max(centre - width / 2, screen.frame.minX() + margin);
    // The right limit is applied last and wins on a screen too narrow for both margins: 500 points
    // wide from x 0, `left` goes from -40 to 8 to -88, and the window runs off the left side.
    left = std::min(left, screen.frame.maxX() - width - margin);
    // Hung from the notch it covers the strip at the screen's very top; floating it keeps clear
    // of the desktop's top panel.
    const double top = notch ? screen.frame.maxY() : screen.visibleFrame.maxY() - margin;
    return Rect::make(left, top - windowHeight, width, windowHeight);
}

void AssistantPanel::show(AssistantService& assistant, VeskFinish finish, const std::optional<Rect>& notch,
    const std::optional<platform::screens::Screen>& screen)
{
    const auto on = screen ? screen : m_screens.mainScreen();
    if (!on)
        return;
    // An open window is only raised; the finish, notch and screen passed this time are ignored.
    if (m_window && m_window->isVisible()) {
        m_window->makeKeyAndOrderFront();
        return;
    }
    using platform::windows::Level;
    const bool attached = notch.has_value();
    const double notchHeight = attached ? notch->height() : 0;
    const Rect full = frameFor(*on, notch);

    auto owned = std::make_unique<QuickPanelWindow>(m_screens, title);
    QuickPanelWindow* window = owned.get();
    window->usesExplicitFrame = true;
    // The window's callbacks hold a guarded pointer because a closed window waits for
    // `deleteLater` and may outlive the panel.
    QPointer self(this);
    window->dismiss = [self] {
        if (self)
            self->close();
    };
    m_windows.setLevel(*window, attached ? Level::status : Level::floating);
    m_windows.setAllDesktops(*window, true);
    m_windows.setSkipsTaskbar(*window, true);
    m_windows.setSkipsPager(*window, true);
    // Without a compositor the ground's clear corners would show black.
    m_windows.setOutline(
        *window, [attached](const QSizeF& size) { return AssistantWindowView::ground(size, attached); });
    ViewEnvironment& environment = ViewEnvironment::install(*window, m_appearance);
    environment.setFinish(finish);
    environment.setExplicitScheme(ColorScheme::dark);

    // The content keeps its full size while the window grows over it, so it is revealed rather
    // than squeezed.
    auto* view = new AssistantWindowView(
        assistant, m_clock, notchHeight, attached,
        [self] {
            if (self)
                self->close();
        },
        window);
    view->setGeometry(0, 0, int(width), int(full.height()));
    m_window = window;
    m_owned.push_back(std::move(owned));

    // A notch 32 high gives a first frame 32 high, a floating window one of 8. The top edge is
    // already the final one.
    const double startHeight = std::max(notchHeight, strip);
    const Rect start = Rect::make(full.minX(), full.maxY() - startHeight, width, startHeight);
    window->setFrame(start);
    const double startOpacity = attached ? 1 : 0;
    // Set before the window is shown, so a floating one does not flash up opaque before it fades
    // in.
    if (m_windows.compositing())
        window->setWindowOpacity(startOpacity);
    window->makeKeyAndOrderFront();
    animate(*window, start, full, startOpacity, 1, openSeconds, {});
}

void AssistantPanel::close()
{
    if (!m_window)
        return;
    QuickPanelWindow* window = m_window;
    // Cleared at once, so a second `close` does nothing and `show` can open a new window during
    // the motion.
    m_window = nullptr;
    m_closing.push_back(window);
    // Starting from the present frame and opacity lets a window closed halfway through opening
    // turn back without a jump.
    const Rect from = window->frame();
    const Rect to = Rect::make(from.minX(), from.maxY() - strip, from.width(), strip);
    animate(*window, from, to, window->windowOpacity(), 0, closeSeconds, [this, window] {
        window->orderOut();
        m_closing.erase(std::remove(m_closing.begin(), m_closing.end(), window), m_closing.end());
        const auto owned =
            std::find_if(m_owned.begin(), m_owned.end(), [window](const auto& w) { return w.get() == window; });
        if (owned != m_owned.end()) {
            // Closing may start inside the window's own key handler.
            owned->release()->deleteLater();
            // The entry is null after `release`, so erasing it deletes nothing.
            m_owned.erase(owned);
        }
    });
}

void AssistantPanel::animate(QuickPanelWindow& window, const Rect& from, const Rect& to, double opacityFrom,
    double opacityTo, double seconds, std::function<void()> done)
{
    // The earlier motion is cancelled first, or opening and closing would both set the frame.
    if (const auto running = m_motion.find(&window); running != m_motion.end()) {
        m_animator->cancel(running->second);
        m_motion.erase(running);
    }
    // Without a compositor the opacity would show nothing; only the frame moves.
    const bool fades = m_windows.compositing();
    QuickPanelWindow* w = &window;
    const int id = m_animator->animate(
        0, 1, Timing::easeOut(seconds),
        [w, from, to, opacityFrom, opacityTo, fades](double t) {
            w->setFrame(between(from, to, t));
            if (fades)
                w->setWindowOpacity(opacityFrom + (opacityTo - opacityFrom) * t);
        },
        [this, w, done = std::move(done)] {
            // The entry goes before `done` runs, since `done` may give up the window that is its
            // key. Opening passes an empty `done`, which must not be called.
            m_motion.erase(w);
            if (done)
                done();
        });
    if (id != 0)
        m_motion[w] = id;
}

} // namespace vesk
