#pragma once

#include <QWidget>

namespace vesk {

class QuickPanelController;
class VeskModel;

// The rules that switch notch layouts by themselves. Today it is empty.
class SmartLayoutsView final : public QWidget {
    Q_OBJECT

public:
    SmartLayoutsView(VeskModel& model, QuickPanelController& panel, QWidget* parent = nullptr);
};

} // namespace vesk
