#pragma once

#include "shared/InstrumentReading.h"

#include <QObject>

namespace vesk {

// Reminders due today. Until the user connects Reminders it reads nothing and asks to connect.
class RemindersService final : public QObject {
    Q_OBJECT

public:
    enum class Access { needsConsent, ready, denied, unavailable };

    explicit RemindersService(QObject* parent = nullptr) : QObject(parent) {}

    // Refreshes the due reminders (at most every 30 seconds) unless access still needs consent.
    void refreshIfNeeded();
    InstrumentReading reading() const;
    Access access() const { return m_access; }

private:
    Access m_access = Access::needsConsent;
};

} // namespace vesk
