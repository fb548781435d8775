#pragma once

#include "app/services/weather/WeatherRecords.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace vesk::WeatherAnswers {

// The two requests the weather service sends, to the given hosts over https.
QUrl forecastAddress(const QString& host, const WeatherPlace& place);
QUrl searchAddress(const QString& host, const QString& trimmedText, const QString& language);

// The forecast answer as a report fetched at `now`: every member read is required, the hourly
// arrays are cut to the shortest, and only the first 12 hours after `now` are kept. Absent when
// the answer does not decode.
std::optional<WeatherReport> report(const QByteArray& body, Date now);

// The city search answer as places in the answer's order; absent when any result fails to decode.
std::optional<std::vector<WeatherPlace>> places(const QByteArray& body);

} // namespace vesk::WeatherAnswers
