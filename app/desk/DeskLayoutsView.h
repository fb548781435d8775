#pragma once

#include <QWidget>

namespace vesk {

class QuickPanelController;
class VeskModel;

// The saved desks of the notch layouts, as a page (embedded) or a sheet. Today it is empty.
class DeskLayoutsView final : public QWidget {
    Q_OBJECT

public:
    DeskLayoutsView(VeskModel& model, QuickPanelController& panel, bool embedded, QWidget* parent = nullptr);
};

} // namespace vesk
