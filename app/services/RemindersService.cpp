/*
 * Turns the current access state into the value and detail line that a tile shows.
 */
#include "app/services/RemindersService.h"

namespace vesk {

void RemindersService::refreshIfNeeded()
{
    if (m_access == Access::needsConsent)
        return;
}

InstrumentReading RemindersService::reading() const
{
    const QString none = QStringLiteral("—");
    switch (m_access) {
    case Access::denied:
        return {none, QStringLiteral("Reminders access is off"), std::nullopt, {}};
    case Access::ready:
        return {QStringLiteral("0"), QStringLiteral("All done today"), std::nullopt, {}};
    case Access::needsConsent:
    case Access::unavailable:
        // Both states share the connect prompt below; without a default case the compiler can warn
        // about an enumerator added later.
        break;
    }
    return {none, QStringLiteral("Connect Reminders"), std::nullopt, {}};
}

} // namespace vesk
