#include "app/bar/DesktopBarController.h"

#include "app/shell/VeskModel.h"

namespace vesk {

DesktopBarController::DesktopBarController(QObject* parent) : QObject(parent) {}

VeskModel* DesktopBarController::model() const
{
    return m_model;
}

void DesktopBarController::install(VeskModel& model, QuickPanelController&)
{
    if (m_model)
        return;
    m_model = &model;
}

} // namespace vesk
