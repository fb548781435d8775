/*
 * Keeps in memory what callers did to their windows and answers from what was scripted. Applied
 * traits go into one log for all windows, while scripted visibility and presented pictures sit in
 * maps keyed by widget address, whose entries are erased when the widget is destroyed. A presenter
 * writes its pictures back into the object that made it.
 */
#include "platform/windows/SimulatedWindows.h"

#include <QWidget>

namespace platform::windows {

SimulatedWindows::SimulatedWindows(QObject* parent) : Windows(parent) {}

std::vector<WindowTraits> SimulatedWindows::applied(const QWidget& window) const
{
    std::vector<WindowTraits> result;
    for (const auto& [w, traits] : m_log) {
        // A logged pointer turns null once its window is gone, so a new window at the same address
        // does not inherit old entries.
        if (w.data() == &window)
            result.push_back(traits);
    }
    return result;
}

void SimulatedWindows::setSeen(QWidget& window, std::optional<bool> seen)
{
    if (seen) {
        // Changing an existing entry adds no second connection; setting it again after a reset
        // does, and the extra erase then finds nothing.
        if (m_seen.count(&window) == 0)
            connect(&window, &QObject::destroyed, this, [this, key = &window] { m_seen.erase(key); });
        m_seen[&window] = *seen;
    } else {
        m_seen.erase(&window);
    }
    emit visibilityChanged(&window);
}

bool SimulatedWindows::isSeen(const QWidget& window) const
{
    const auto it = m_seen.find(&window);
    return it != m_seen.end() ? it->second : Windows::isSeen(window);
}

std::unique_ptr<Presenter> SimulatedWindows::presenter(QWidget& widget)
{
    class Recorder final : public Presenter {
    public:
        Recorder(SimulatedWindows& owner, QWidget& widget) : m_owner(&owner), m_widget(&widget) {}
        bool present(QSize pixels, const std::function<void(QImage& picture)>& draw) override
        {
            if (!m_owner || !m_widget || !m_owner->m_presenting || !m_widget->isVisible())
                return false;
            const double ratio = m_widget->devicePixelRatioF();
            // A size that no longer fits the widget is refused before `draw` runs, leaving the
            // count and last picture as they were.
            if (pixels.isEmpty() || pixels != pixelsOf(*m_widget, ratio))
                return false;
            // The pixels start undefined, so `draw` has to fill the whole picture.
            QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
            picture.setDevicePixelRatio(ratio);
            draw(picture);
            Presented& presented = m_owner->m_presented[m_widget.data()];
            ++presented.count;
            presented.last = picture;
            return true;
        }

    private:
        QPointer<SimulatedWindows> m_owner;
        QPointer<QWidget> m_widget;
    };
    connect(&widget, &QObject::destroyed, this, [this, key = &widget] { m_presented.erase(key); });
    return std::make_unique<Recorder>(*this, widget);
}

SimulatedWindows::Presented SimulatedWindows::presented(const QWidget& widget) const
{
    const auto it = m_presented.find(&widget);
    return it != m_presented.end() ? it->second : Presented{};
}

void SimulatedWindows::apply(QWidget& window, const WindowTraits& traits, const WindowTraits&)
{
    m_log.emplace_back(&window, traits);
}

bool SimulatedWindows::grabInput(QWidget& window)
{
    // The holder may grab again; another window must wait until it releases or is destroyed, which
    // clears the guarded pointer.
    if (m_grabRefused || (m_grabbing && m_grabbing != &window))
        return false;
    m_grabbing = &window;
    return true;
}

void SimulatedWindows::releaseInput(QWidget& window)
{
    if (m_grabbing == &window)
        m_grabbing = nullptr;
}

} // namespace platform::windows
