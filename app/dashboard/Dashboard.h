#pragma once

#include <QWidget>

namespace vesk {

class VeskModel;

// The root view of the dashboard window. It owns the folder chooser its storage section opens; its
// sections, sheets and pages come with the dashboard itself, so the window shows an empty root.
class Dashboard final : public QWidget {
    Q_OBJECT

public:
    explicit Dashboard(VeskModel& model, QWidget* parent = nullptr);
};

} // namespace vesk
