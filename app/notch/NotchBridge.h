#pragma once

#include "app/notch/QuickPanelController.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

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

    NotchIsland(const QuickPanelController::Glance& glance, VeskFinish finish, QWidget* parent = nullptr);

    // The same key keeps the island; only its content changes.
    void setGlance(const QuickPanelController::Glance& glance, VeskFinish finish);
    const QuickPanelController::Glance& glance() const { return m_glance; }

    // The level row of a sound or brightness glance; none for an activity.
    static std::optional<LevelRow> levelRow(const QuickPanelController::Glance& glance);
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

    QuickPanelController::Glance m_glance;
    VeskFinish m_finish;
};

// The strip over the notch: one row beside the notch (a glance, the running timer, or the chevron
// and the mark) and, while a dropping glance is up, the island under it. A click toggles the panel.
class NotchBridge final : public QWidget {
    Q_OBJECT

public:
    enum class Row { glance, timer, idle };

    explicit NotchBridge(QuickPanelController& controller, QWidget* parent = nullptr);

    Row row() const;
    double rowHeight() const;
    double shoulder() const;
    double sideSlot() const;
    double bottomCornerRadius() const;
    // The left symbol of the idle row.
    QString idleSymbol() const;
    NotchIsland* island() const { return m_island; }
    bool ticking() const { return m_tick.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();
    void placeIsland();
    // The two redrawn parts of the timer row.
    QRect timeRect() const;
    QRect progressRect() const;

    QuickPanelController& m_controller;
    QPointer<NotchIsland> m_island;
    QTimer m_tick;
};

} // namespace vesk
