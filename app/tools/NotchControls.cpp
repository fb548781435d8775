#include "app/tools/NotchControls.h"

#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"

namespace vesk {

NotchControls::NotchControls(QObject* parent) : QObject(parent) {}

VeskModel* NotchControls::model() const
{
    return m_model;
}

QuickPanelController* NotchControls::panel() const
{
    return m_panel;
}

void NotchControls::install(VeskModel& model, QuickPanelController& panel)
{
    if (m_panel)
        return;
    m_model = &model;
    m_panel = &panel;
}

} // namespace vesk
