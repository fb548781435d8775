#include "app/bar/DesktopBarController.h"

#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"

namespace vesk {

DesktopBarController::DesktopBarController(QObject* parent) : QObject(parent) {}

VeskModel* DesktopBarController::model() const
{
    return m_model;
}

QuickPanelController* DesktopBarController::quickPanel() const
{
    return m_quickPanel;
}

void DesktopBarController::install(VeskModel& model, QuickPanelController& quickPanel)
{
    if (m_model)
        return;
    m_model = &model;
    m_quickPanel = &quickPanel;
}

} // namespace vesk
