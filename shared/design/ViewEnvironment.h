#pragma once

#include "shared/VeskAppearance.h"
#include "shared/VeskFinish.h"
#include "shared/design/Finish.h"

#include <QObject>
#include <QPointer>

#include <functional>

#include <optional>

class QWidget;

namespace vesk {

// What a view draws with. A view whose window has no environment draws graphite, light, with motion.
struct Environment {
    VeskFinish finish = VeskFinish::graphite;
    ColorScheme scheme = ColorScheme::light;
    bool reduceMotion = false;
    bool operator==(const Environment&) const = default;
};

// The environment of one top-level window: the finish its host shows, the colour scheme (the
// window's own appearance, else the desktop's) and the desktop's reduce-motion wish. Views find it
// by walking up to their window; a change repaints every view in the window.
class ViewEnvironment final : public QObject {
    Q_OBJECT

public:
    // The environment of `view`'s window, made on first use; it follows `desktop` when one is given
    // (a later call may give it), else it assumes a light desktop with motion.
    static ViewEnvironment& install(QWidget& view, platform::appearance::DesktopAppearance* desktop = nullptr);
    static ViewEnvironment* find(const QWidget* view);
    static Environment of(const QWidget* view);
    // Gives `part` and everything inside it `scheme` whatever its window shows, as a dark chassis
    // asks of its controls; none gives it the window's scheme again.
    static void imposeScheme(QWidget& part, std::optional<ColorScheme> scheme);
    // Whether `view`'s window asks for reduced motion, asked afresh on every call; for Animator.
    static std::function<bool()> reduceMotionOf(const QWidget* view);

    Environment values() const;
    VeskFinish finish() const { return m_finish; }
    void setFinish(VeskFinish finish);
    ColorScheme colorScheme() const;
    bool reduceMotion() const;

    // The appearance imposed on the window; none follows the desktop.
    std::optional<ColorScheme> explicitScheme() const { return m_explicit; }
    void setExplicitScheme(std::optional<ColorScheme> scheme);

    void setDesktop(platform::appearance::DesktopAppearance* desktop);

signals:
    void changed();

private:
    explicit ViewEnvironment(QWidget& window);
    void announce();

    QWidget& m_window;
    QPointer<platform::appearance::DesktopAppearance> m_desktop;
    VeskFinish m_finish = VeskFinish::graphite;
    std::optional<ColorScheme> m_explicit;
    Environment m_shown;
};

// Imposes an appearance on a window: system clears it, light and dark set it; giving a window the
// appearance it already has leaves it untouched. Main thread only.
void applyVeskAppearance(QWidget& window, VeskAppearance appearance);

} // namespace vesk
