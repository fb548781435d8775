#pragma once

#include <QString>

#include <optional>

// The processor die's temperature from the kernel's sensors. Safe off the main thread.
namespace vesk::ProcessorTemperature {

// The hottest hardware-monitor reading from 1 to 130 °C labelled "Tdie", "Tctl" (k10temp, zenpower)
// or "Package id N" (coretemp); else the same from an x86_pkg_temp thermal zone; nothing without one.
std::optional<double> read(const QString& sys = QStringLiteral("/sys"));

} // namespace vesk::ProcessorTemperature
