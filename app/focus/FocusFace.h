#pragma once

#include "app/focus/CountdownTick.h"
#include "app/focus/FocusProgress.h"
#include "platform/clock/Clock.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace vesk {

// The focus screen's round clock face: a dark disc with forty fixed ticks, the stage, the time
// and the status. While a segment counts down and the face is on screen, one clock timer a second
// repaints the time alone. Main thread only.
class FocusFace final : public QWidget {
    Q_OBJECT

public:
    static constexpr double side = 152;
    static constexpr double timeWidth = 113; // the countdown shrinks to fit it
    static constexpr int ticks = 40;

    explicit FocusFace(platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~FocusFace() override;

    // What runs (none while idle) and the plan's minutes that the idle face shows.
    void set(const std::optional<FocusProgress>& progress, std::int64_t planMinutes);

    QString stage() const;
    QString time() const;
    QString status() const;
    // Whether a countdown timer is armed.
    bool ticking() const { return m_tick.active(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool live() const;
    void arm();
    QRectF timeBox() const;

    platform::clock::Clock& m_clock;
    std::optional<FocusProgress> m_progress;
    std::int64_t m_planMinutes = 25;
    CountdownTick m_tick;
};

} // namespace vesk
