#pragma once

#include "app/focus/CountdownTick.h"
#include "app/notch/NotchIsland.h"
#include "shared/design/Animation.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace platform::clock {
class Clock;
}

namespace vesk {

class NotchCommands;
class NotchGlances;
class NotchPlacement;

// The strip over the notch: one row beside the notch (a glance, the running timer, or the chevron
// and the mark) and, while a dropping glance is up, the island under it. A click toggles the panel.
class NotchBridge final : public QWidget {
    Q_OBJECT

public:
    enum class Row { glance, timer, idle };

    NotchBridge(NotchPlacement& placement, NotchGlances& glances, NotchCommands& commands,
        platform::clock::Clock& clock, QWidget* parent = nullptr);

    Row row() const;
    double rowHeight() const;
    double shoulder() const;
    double sideSlot() const;
    double bottomCornerRadius() const;
    // The left symbol of the idle row.
    QString idleSymbol() const;
    NotchIsland* island() const { return m_island; }
    // The black behind the island follows the island in and out.
    double islandDepth() const;
    bool ticking() const { return m_tick.active(); }
    // The idle row's mark spread as drawn: 1.35 while expanded, 0 otherwise and under reduce motion.
    double markSpread() const;
    bool animating() const { return !m_motion.idle(); }
    // The track glance's artwork as decoded once per glance; null when the bytes do not decode.
    const QImage& artwork() const { return m_artwork; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void placeIsland();
    void dismissIsland();
    // The two redrawn parts of the timer row.
    QRect timeRect() const;
    QRect progressRect() const;

    NotchPlacement& m_placement;
    NotchGlances& m_glances;
    NotchCommands& m_commands;
    platform::clock::Clock& m_clock;
    Animator m_motion;
    double m_spread = 0;
    double m_spreadTarget = 0;
    int m_spreadMove = 0;
    QPointer<NotchIsland> m_island;
    // Islands still on their way out.
    std::vector<QPointer<NotchIsland>> m_leaving;
    CountdownTick m_tick;
    std::optional<QByteArray> m_artworkBytes;
    QImage m_artwork;
};

} // namespace vesk
