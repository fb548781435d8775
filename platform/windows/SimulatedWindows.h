#pragma once

#include "platform/windows/Windows.h"

#include <QImage>
#include <QWidget>

#include <map>
#include <optional>
#include <vector>

namespace platform::windows {

// Records what was applied to each window, in order, and touches no window system.
class SimulatedWindows final : public Windows {
    Q_OBJECT

public:
    explicit SimulatedWindows(QObject* parent = nullptr);

    // Every set of traits applied to the window, oldest first; empty for a window never changed.
    std::vector<WindowTraits> applied(const QWidget& window) const;
    // Starts or stops the pretended compositor; one runs from the start.
    void setCompositing(bool on) { Windows::setCompositing(on); }

    // Scripts whether the window can be seen (a covered window, say) and reports the change; none
    // goes back to what the window itself shows.
    void setSeen(QWidget& window, std::optional<bool> seen);
    bool isSeen(const QWidget& window) const override;

    // Presenters that keep what they were given: the count and the newest picture of each widget.
    // While presenting is off they refuse, as where the display has no means.
    struct Presented {
        int count = 0;
        QImage last;
    };
    std::unique_ptr<Presenter> presenter(QWidget& widget) override;
    Presented presented(const QWidget& widget) const;
    void setPresenting(bool on) { m_presenting = on; }

    // Grabs succeed unless refused; the window holding them, if any.
    bool grabInput(QWidget& window) override;
    void releaseInput(QWidget& window) override;
    void setGrabRefused(bool refused) { m_grabRefused = refused; }
    QWidget* grabbing() const { return m_grabbing; }

protected:
    void apply(QWidget& window, const WindowTraits& traits, const WindowTraits& previous) override;

private:
    std::vector<std::pair<QPointer<QWidget>, WindowTraits>> m_log;
    std::map<const QWidget*, bool> m_seen;
    std::map<const QWidget*, Presented> m_presented;
    bool m_presenting = true;
    bool m_grabRefused = false;
    QPointer<QWidget> m_grabbing;
};

} // namespace platform::windows
