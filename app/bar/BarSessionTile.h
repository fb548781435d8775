#pragma once

#include "app/bar/BarTile.h"
#include "platform/clock/Clock.h"

namespace vesk {

class BarButton;
class FittedLabel;

// The session module: "Session" or "Break" over the state of the focus cycle ("Set up", the
// countdown to its deadline, "Ready" or "Paused"), on a button that opens the desk sessions. Read
// again every 15 seconds and at every change of the cycle; the countdown runs each second while a
// deadline exists and the bar is shown.
class BarSessionTile final : public BarTile {
    Q_OBJECT

public:
    static constexpr double maximumWidth = 72;

    explicit BarSessionTile(BarTileContext context, QWidget* parent = nullptr);
    ~BarSessionTile() override;

    void setScheduleDate(Date date) override;

    BarButton* button() const { return m_button; }
    QString stageText() const;
    QString statusText() const;
    // Whether the status draws in the signal colour (the countdown, "Ready", "Paused").
    bool statusSignal() const { return m_statusSignal; }
    // The countdown's text for seconds left: "m:ss" below an hour, "h:mm:ss" above.
    static QString countdown(double seconds);

protected:
    void relayout() override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();
    void scheduleTick();

    BarButton* m_button = nullptr;
    FittedLabel* m_stage = nullptr;
    FittedLabel* m_status = nullptr;
    bool m_statusSignal = false;
    platform::clock::Handle m_tick;
};

} // namespace vesk
