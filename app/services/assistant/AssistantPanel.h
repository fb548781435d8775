#pragma once

#include "app/notch/QuickPanelWindow.h"
#include "platform/clock/Clock.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"
#include "shared/VeskFinish.h"
#include "shared/design/Animation.h"

#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::screens {
class Screens;
}
namespace platform::windows {
class Windows;
}

namespace vesk {

class AssistantService;

// The "Ask Claude" window: the assistant's conversation with room for longer answers. It drops
// down out of the notch when given the notch's strip, else floats just under the top of the
// screen's visible frame, centred. Opening takes the keyboard focus; opening and closing animate
// the frame and, where a compositor shows it, the opacity. Main thread only.
class AssistantPanel final : public QObject {
    Q_OBJECT

public:
    static constexpr double width = 580;
    static constexpr double height = 400;
    static constexpr double margin = 8;
    static constexpr double openSeconds = 0.26;
    static constexpr double closeSeconds = 0.18;
    static inline const QString title = QStringLiteral("Ask Claude");

    struct Platform {
        platform::clock::Clock& clock;
        platform::screens::Screens& screens;
        platform::windows::Windows& windows;
        // The desktop's reduce-motion wish; without it everything moves.
        platform::appearance::DesktopAppearance* appearance = nullptr;
    };

    explicit AssistantPanel(Platform platform, QObject* parent = nullptr);
    ~AssistantPanel() override;

    // Where the window stands on a screen, in y-up points: hung from the notch strip when one is
    // given, else floating.
    static Rect frameFor(const platform::screens::Screen& screen, const std::optional<Rect>& notch);

    // Opens the window on the screen (the main screen when none is given), or brings the open one
    // to the front as it is.
    void show(AssistantService& assistant, VeskFinish finish, const std::optional<Rect>& notch,
        const std::optional<platform::screens::Screen>& screen);
    // Starts closing the open window; a later `show` makes a new one while this one fades.
    void close();

    // The open window; none while closed or closing.
    QuickPanelWindow* window() const { return m_window; }
    // Windows still animating closed.
    std::size_t closing() const { return m_closing.size(); }

private:
    void animate(QuickPanelWindow& window, const Rect& from, const Rect& to, double opacityFrom, double opacityTo,
        double seconds, std::function<void()> done);

    platform::clock::Clock& m_clock;
    platform::screens::Screens& m_screens;
    platform::windows::Windows& m_windows;
    QPointer<platform::appearance::DesktopAppearance> m_appearance;
    QPointer<QuickPanelWindow> m_window;
    std::vector<std::unique_ptr<QuickPanelWindow>> m_owned;
    std::vector<QuickPanelWindow*> m_closing;
    std::unique_ptr<Animator> m_animator;
    std::map<QuickPanelWindow*, int> m_motion;
};

} // namespace vesk
