/*
 * Keeps the drawing settings of a window in one object parented to it and answers views that ask
 * for them while painting. Setters store their value and then go through `announce`, which
 * compares the combined result with the last one shown and repaints only on a difference. A scheme
 * imposed on part of a window bypasses that state: it lives as a property on the widget and is
 * looked up on the way to the window.
 */
#include "shared/design/ViewEnvironment.h"

#include "shared/design/FinishPalette.h"

#include <QWidget>

namespace vesk {

ViewEnvironment::ViewEnvironment(QWidget& window) : QObject(&window), m_window(window)
{
    setObjectName(QStringLiteral("vesk-view-environment"));
}

ViewEnvironment& ViewEnvironment::install(QWidget& view, platform::appearance::DesktopAppearance* desktop)
{
    QWidget& window = *view.window();
    ViewEnvironment* environment = find(&window);
    if (!environment)
        environment = new ViewEnvironment(window);
    if (desktop)
        environment->setDesktop(desktop);
    return *environment;
}

ViewEnvironment* ViewEnvironment::find(const QWidget* view)
{
    if (!view)
        return nullptr;
    // The environment is a direct child of its window, so a search of that one level finds it and
    // the window's destruction removes it.
    return view->window()->findChild<ViewEnvironment*>(QString(), Qt::FindDirectChildrenOnly);
}

namespace {

const char* const imposedScheme = "vesk-imposed-scheme";

} // namespace

Environment ViewEnvironment::of(const QWidget* view)
{
    Environment values;
    if (const ViewEnvironment* environment = find(view))
        values = environment->values();
    // The nearest imposed scheme wins, so an inner part can differ from an outer one. The loop
    // stops before the window, where a property would have no effect.
    for (const QWidget* part = view; part && !part->isWindow(); part = part->parentWidget()) {
        const QVariant scheme = part->property(imposedScheme);
        if (scheme.isValid()) {
            values.scheme = ColorScheme(scheme.toInt());
            break;
        }
    }
    return values;
}

void ViewEnvironment::imposeScheme(QWidget& part, std::optional<ColorScheme> scheme)
{
    // An invalid variant removes the dynamic property, which lets the lookup in `of` continue to
    // the parents.
    part.setProperty(imposedScheme, scheme ? QVariant(int(*scheme)) : QVariant());
    part.update();
    for (QWidget* child : part.findChildren<QWidget*>())
        child->update();
}

std::function<bool()> ViewEnvironment::reduceMotionOf(const QWidget* view)
{
    // A destroyed view answers false rather than being dereferenced.
    return [watched = QPointer<const QWidget>(view)] { return watched && of(watched).reduceMotion; };
}

Environment ViewEnvironment::values() const
{
    return {m_finish, colorScheme(), reduceMotion()};
}

ColorScheme ViewEnvironment::colorScheme() const
{
    if (m_explicit)
        return *m_explicit;
    // The desktop is a guarded pointer, so once it is destroyed the scheme falls back to light.
    return m_desktop ? m_desktop->colorScheme() : ColorScheme::light;
}

bool ViewEnvironment::reduceMotion() const
{
    return m_desktop && m_desktop->reduceMotion();
}

void ViewEnvironment::setFinish(VeskFinish finish)
{
    m_finish = finish;
    announce();
}

void ViewEnvironment::setExplicitScheme(std::optional<ColorScheme> scheme)
{
    m_explicit = scheme;
    announce();
}

void ViewEnvironment::setDesktop(platform::appearance::DesktopAppearance* desktop)
{
    if (desktop == m_desktop)
        return;
    // The old desktop's signals are dropped first, else its changes would keep calling `announce`.
    if (m_desktop)
        m_desktop->disconnect(this);
    m_desktop = desktop;
    if (desktop) {
        auto follow = [this] { announce(); };
        connect(desktop, &platform::appearance::DesktopAppearance::colorSchemeChanged, this, follow);
        connect(desktop, &platform::appearance::DesktopAppearance::reduceMotionChanged, this, follow);
    }
    announce();
}

void ViewEnvironment::announce()
{
    // Comparing the combined values spares needless repaints: a desktop turning dark changes
    // nothing in a window with an explicit light scheme.
    const Environment now = values();
    if (now == m_shown)
        return;
    // Stored before the signal, so a listener that calls a setter is compared with the new values.
    m_shown = now;
    m_window.update();
    for (QWidget* child : m_window.findChildren<QWidget*>())
        child->update();
    emit changed();
}

void applyVeskAppearance(QWidget& window, VeskAppearance appearance)
{
    const std::optional<ColorScheme> target = scheme(appearance);
    ViewEnvironment* environment = ViewEnvironment::find(&window);
    if (environment && environment->explicitScheme() == target)
        return;
    // Following the desktop is already the default, so no environment is created just to say so.
    if (!environment && !target)
        return;
    ViewEnvironment::install(window).setExplicitScheme(target);
}

} // namespace vesk
