#pragma once

#include "app/notch/Glance.h"
#include "shared/VeskFinish.h"
#include "shared/design/Animation.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace platform::clock {
class Clock;
}

namespace vesk {

// The glance island under the notch: a level row of 16 segments, or an activity with its gauge.
class NotchIsland final : public QWidget {
    Q_OBJECT

public:
    static constexpr int segments = 16;

    struct LevelRow {
        QString symbol;
        int lit = 0;
        QString label;
        bool operator==(const LevelRow&) const = default;
    };

    NotchIsland(const Glance& glance, VeskFinish finish, platform::clock::Clock& clock, QWidget* parent = nullptr);

    // The same key keeps the island; only its content changes.
    void setGlance(const Glance& glance, VeskFinish finish);
    const Glance& glance() const { return m_glance; }

    // Fades in while moving down from the top edge (under reduce motion it only fades), and starts
    // the gauges and the symbol's bounce.
    void enter();
    // The way back; `gone` runs once it is out of sight.
    void leave(std::function<void()> gone);
    bool shown() const { return m_shown; }
    // 0 above the top edge, 1 in place; a spring may pass 1 for a moment. The strip's drop follows it.
    double presence() const { return m_presence; }
    double opacity() const { return m_opacity; }
    // The lit segments as drawn, between two whole numbers while they ease.
    double litShown() const { return m_litShown; }
    // The level row's symbol on its way out while the new one comes in; empty when none is.
    QString replacedSymbol() const { return m_swap < 1 ? m_symbolBefore : QString(); }
    // How far the replacement has come, 0 to 1.
    double symbolSwap() const { return m_swap; }
    // The activity symbol's scale while it bounces.
    double bounce() const { return m_bounce; }
    // The share of the ring drawn, 0 to 1.
    double ringTrim() const { return m_trim; }
    // The battery's fill in points: at least 3, 32 when full.
    double batteryFill() const;
    // The opacity of the charging battery's glow: 0.55 at its brightest.
    double glow() const { return m_glow; }
    bool animating() const { return !m_animator.idle() || !m_fades.idle(); }

    // The level row of a sound or brightness glance; none for an activity.
    static std::optional<LevelRow> levelRow(const Glance& glance);
    // A whole percent as lit segments, halves away from zero; outside 0…100 the nearest end.
    static int litSegments(int percent);
    static QColor color(NotchActivity::Tone tone, VeskFinish finish);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

signals:
    void tapped();

private:
    void paintLevel(QPainter& painter, const LevelRow& row, const QRectF& area);
    void paintActivity(QPainter& painter, const NotchActivity& activity, const QRectF& area);

    void easeLit();
    void replaceSymbol();
    void fade(double to, std::function<void()> done = {});
    void startGauges();
    // The gauge's end state at once, for a content change under the same key.
    void settleGauges();
    void pulse();

    Glance m_glance;
    VeskFinish m_finish;
    std::function<bool()> m_reduceMotion;
    // Springs, moves, bounces and pulses: none under reduce motion.
    Animator m_animator;
    // Fades and symbol replacement, which stay under reduce motion.
    Animator m_fades;
    bool m_shown = false;
    double m_presence = 0;
    double m_opacity = 0;
    double m_litShown = 0;
    QString m_symbol;
    QString m_symbolBefore;
    double m_swap = 1;
    double m_bounce = 1;
    double m_trim = 0;
    double m_fill = 0;
    double m_glow = 0;
    int m_presenceMove = 0;
    int m_fadeMove = 0;
    int m_litMove = 0;
    int m_swapMove = 0;
    int m_bounceMove = 0;
    int m_trimMove = 0;
    int m_fillMove = 0;
    int m_glowMove = 0;
};

} // namespace vesk
