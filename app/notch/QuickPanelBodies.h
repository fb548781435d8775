#pragma once

#include "app/music/RecordHandle.h"
#include "app/notch/QuickPanelSurface.h"
#include "shared/Module.h"

#include <QPointer>

#include <vector>

class QWidget;

namespace platform::clock {
class Clock;
}

namespace vesk {

class QuickPanelController;
class VeskModel;

// Makes the open panel's bodies other than the editor: Pocket, the music and sound face, the
// prompt of an empty layout, and the module tiles in a strip or a grid. Main thread only.
class QuickPanelBodies final {
public:
    // The music tiles carry the record handle through `record`, which outlives the bodies.
    QuickPanelBodies(
        QuickPanelController& controller, VeskModel& model, platform::clock::Clock& clock, RecordHandle::Setup& record);

    // A new view of `body`; the tiles' contents are added to `contents` in layout order.
    QWidget* make(QuickPanelSurface::Body body, std::vector<QWidget*>& contents);

private:
    QWidget* tile(Module module, std::vector<QWidget*>& contents);
    QWidget* tileContent(Module module);

    QPointer<QuickPanelController> m_controller;
    VeskModel& m_model;
    platform::clock::Clock& m_clock;
    RecordHandle::Setup& m_record;
};

} // namespace vesk
