/*
 * Binds the first panel it is given; another can take its place after that one is destroyed and
 * the pointer clears.
 */
#include "app/tools/NotchControls.h"

#include "app/notch/QuickPanelController.h"

namespace vesk {

NotchControls::NotchControls(QObject* parent) : QObject(parent) {}

QuickPanelController* NotchControls::panel() const
{
    return m_panel;
}

void NotchControls::install(VeskModel&, QuickPanelController& panel)
{
    if (m_panel)
        return;
    m_panel = &panel;
}

} // namespace vesk
