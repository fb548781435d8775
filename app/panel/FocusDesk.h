#pragma once

#include <QWidget>

namespace vesk {

class VeskModel;

// The dashboard's focus tile: the focus-cycle screen for the model, and nothing else.
class FocusDesk : public QWidget {
    Q_OBJECT

public:
    explicit FocusDesk(VeskModel& model, QWidget* parent = nullptr);
};

} // namespace vesk
