#pragma once

#include "shared/InstrumentReading.h"

#include <QObject>

#include <optional>

namespace vesk {

// Weather for the chosen city. Until a city is chosen there is no report and nothing to fetch.
class WeatherService final : public QObject {
    Q_OBJECT

public:
    explicit WeatherService(QObject* parent = nullptr) : QObject(parent) {}

    // Fetches when a place is chosen and the report is missing or 1800 seconds old.
    void refreshIfNeeded();
    // Absent while no place is chosen or no report exists.
    const std::optional<InstrumentReading>& reading() const { return m_reading; }

private:
    bool hasPlace() const { return false; }

    std::optional<InstrumentReading> m_reading;
};

} // namespace vesk
