#pragma once

#include "app/services/ServiceReadingTile.h"

namespace vesk {

// The assistant module's tile. The assistant service answers nothing yet, so it shows the module's reading.
class AssistantTile final : public ServiceReadingTile {
    Q_OBJECT

public:
    explicit AssistantTile(VeskModel& model, QWidget* parent = nullptr);
};

} // namespace vesk
