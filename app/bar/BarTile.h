#pragma once

#include "app/bar/DesktopBarOptions.h"
#include "shared/Date.h"

#include <QColor>
#include <QWidget>

namespace platform::clock {
class Clock;
}

namespace vesk {

class DesktopBarController;
class DesktopBarFace;
class QuickPanelController;
class VeskModel;

// What every tile reads and calls: the bar, the model, the notch panel, the face it sits on and
// the clock of its schedules.
struct BarTileContext {
    DesktopBarController& bar;
    VeskModel& model;
    QuickPanelController& panel;
    DesktopBarFace& face;
    platform::clock::Clock& clock;

    QColor signal() const;
    static QColor silver();
};

// One module's tile inside its slot, at scale 1. It keeps its child widgets while it lives and
// updates them from the readings; the slot tells it the bar's orientation and the date of its
// schedule.
class BarTile : public QWidget {
    Q_OBJECT

public:
    explicit BarTile(BarTileContext context, QWidget* parent = nullptr);

    DesktopBarOrientation orientation() const { return m_orientation; }
    void setOrientation(DesktopBarOrientation orientation);
    bool vertical() const { return m_orientation == DesktopBarOrientation::vertical; }
    // The moment of the module's schedule: each minute for the clock, every 15 seconds for the
    // session and smart tiles.
    virtual void setScheduleDate(Date) {}

protected:
    // Places the children for the current size and orientation.
    virtual void relayout() {}
    void resizeEvent(QResizeEvent* event) override;

    BarTileContext m_context;

private:
    DesktopBarOrientation m_orientation = DesktopBarOrientation::horizontal;
};

} // namespace vesk
