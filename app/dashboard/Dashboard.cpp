#include "app/dashboard/Dashboard.h"

#include "app/dashboard/FolderChooser.h"

namespace vesk {

Dashboard::Dashboard(VeskModel& model, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("dashboard-root"));
    new FolderChooser(model, this);
}

} // namespace vesk
