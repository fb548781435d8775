#pragma once

#include "platform/clock/Clock.h"

#include <QWidget>

namespace vesk {

class DeskCompanion;
class VeskModel;

// The dashboard's focus tile: the focus-cycle screen for the model, and nothing else.
class FocusDesk : public QWidget {
    Q_OBJECT

public:
    FocusDesk(
        VeskModel& model, platform::clock::Clock& clock, const DeskCompanion* pet = nullptr, QWidget* parent = nullptr);
};

} // namespace vesk
