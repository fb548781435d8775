/*
 * Makes the section widgets that DashboardPage::build asks for. Each call returns a new widget
 * without a parent, which the caller must place in a layout or otherwise own. They get the
 * dashboard's model and, where needed, its clock and window services, so the sections keep no
 * copies of that state here.
 */
#include "app/dashboard/Dashboard.h"

#include "app/dashboard/AudioSection.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/MusicSection.h"
#include "app/dashboard/NetworkSection.h"
#include "app/dashboard/PerformanceSection.h"
#include "app/dashboard/PowerSection.h"
#include "app/dashboard/StorageSection.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"

namespace vesk {

DashboardInstrument* Dashboard::instrument(Module module, InstrumentReading reading, Dial::Change change)
{
    return new DashboardInstrument(module, std::move(reading), std::move(change));
}

QWidget* Dashboard::audio()
{
    return new AudioSection(m_model);
}

QWidget* Dashboard::power()
{
    return new PowerSection(m_model);
}

QWidget* Dashboard::network()
{
    return new NetworkSection(m_model);
}

QWidget* Dashboard::storage()
{
    return new StorageSection(m_model, m_platform.clock);
}

QWidget* Dashboard::music()
{
    // The callback may run after the panel controller is gone. QPointer becomes null then, so the
    // call is skipped.
    QPointer<QuickPanelController> panel(&m_quickPanel);
    return new MusicSection(m_model, m_desktopMusic, m_platform.clock, m_platform.windows,
        {[panel] {
             // A look chosen by hand wins over the automatic notch layouts.
             if (panel)
                 panel->layouts().takeManualControl();
         },
            [this](DeskSurface surface) { arrange(surface); }});
}

QWidget* Dashboard::performance()
{
    // The module is read at the moment of the call, and later changes do not reach this argument.
    return new PerformanceSection(m_model, m_model.module());
}

} // namespace vesk
