#include "app/dashboard/Dashboard.h"

#include "app/dashboard/AudioSection.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/NetworkSection.h"
#include "app/dashboard/PerformanceSection.h"
#include "app/dashboard/PowerSection.h"
#include "app/dashboard/StorageSection.h"
#include "app/shell/VeskModel.h"

// The music section's console is not built yet: its place on the page stays empty.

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
    return new QWidget;
}

QWidget* Dashboard::performance()
{
    return new PerformanceSection(m_model, m_model.module());
}

} // namespace vesk
