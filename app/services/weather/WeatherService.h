#pragma once

#include "app/services/weather/WeatherRecords.h"
#include "platform/clock/Clock.h"
#include "shared/InstrumentReading.h"

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}
namespace platform::widgets {
class WidgetCenter;
}

namespace vesk {

// The chosen city and its latest forecast, fetched over https from the forecast service, and the
// city search of the geocoding service. Only a city's coordinates are ever sent. Main thread only.
class WeatherService final : public QObject {
    Q_OBJECT

public:
    static inline const QString placeKey = QStringLiteral("vesk-weather-place-v1");
    static inline const QString reportKey = QStringLiteral("vesk-weather-report-v1");
    static inline const QString fahrenheitKey = QStringLiteral("vesk-weather-fahrenheit");
    static inline const QString widgetKind = QStringLiteral("vesk.weather");
    static inline const QString unavailable = QStringLiteral("Weather is unavailable right now.");
    static constexpr double freshFor = 1800;
    static constexpr double searchPause = 0.3;
    static constexpr int timeoutMs = 15'000; // from the request's start to its end
    // After a failed forecast, unforced refreshes wait this long, doubling up to `longestPause`.
    static constexpr double firstPause = 60;
    static constexpr double longestPause = 1800;
    static constexpr qint64 bodyLimit = 2'000'000; // a body of this many bytes is refused

    struct Settings {
        QString forecastHost = QStringLiteral("api.open-meteo.com");
        QString searchHost = QStringLiteral("geocoding-api.open-meteo.com");
        QLocale locale = QLocale::system(); // the unit's default and the search's language
    };

    WeatherService(platform::clock::Clock& clock, platform::executor::Executor& executor,
        platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets,
        QNetworkAccessManager& network, Settings settings, QObject* parent = nullptr);
    // The public services' hosts and the system's locale.
    WeatherService(platform::clock::Clock& clock, platform::executor::Executor& executor,
        platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets,
        QNetworkAccessManager& network);
    ~WeatherService() override;

    const std::optional<WeatherPlace>& place() const { return m_place; }
    const std::optional<WeatherReport>& report() const { return m_report; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& message() const { return m_message; }
    bool fahrenheit() const { return m_fahrenheit; }
    const std::vector<WeatherPlace>& results() const { return m_results; }
    bool searching() const { return m_searching; }

    // Absent without a city and its report.
    std::optional<InstrumentReading> reading() const;
    // A Celsius temperature as a whole number in the chosen unit and "°"; "—" when it has no such number.
    QString degrees(double celsius) const;

    void setFahrenheit(bool on);
    void choose(const WeatherPlace& place);
    // An unforced refresh does nothing while one runs or while a failure's pause lasts; a forced
    // one supersedes the running request and ends the pause.
    void refresh(bool force = false);
    void refreshIfNeeded();
    void search(const QString& text);

    // The search's language item: the locale's language code, "en" without one.
    static QString languageCode(const QLocale& locale);

signals:
    void placeChanged();
    void reportChanged();
    void busyChanged();
    void messageChanged();
    void fahrenheitChanged();
    void resultsChanged();
    void searchingChanged();

private:
    void setPlace(std::optional<WeatherPlace> place);
    void setReport(std::optional<WeatherReport> report);
    void setBusy(bool busy);
    void setMessage(std::optional<QString> message);
    void setResults(std::vector<WeatherPlace> results);
    void setSearching(bool searching);
    void sendSearch(const QString& text, std::uint64_t generation);
    // GETs `url`; `done` gets the body of a 200 answer under the size limit, else nothing.
    QNetworkReply* get(const QUrl& url, std::function<void(std::optional<QByteArray>)> done);
    template <typename T>
    std::optional<T> stored(const QString& key);

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::defaults::Defaults& m_defaults;
    platform::widgets::WidgetCenter& m_widgets;
    QNetworkAccessManager& m_network;
    Settings m_settings;

    std::optional<WeatherPlace> m_place;
    std::optional<WeatherReport> m_report;
    bool m_busy = false;
    std::optional<QString> m_message;
    bool m_fahrenheit = false;
    std::vector<WeatherPlace> m_results;
    bool m_searching = false;

    // Only the current request of each kind may touch the state; a superseded one changes nothing.
    std::uint64_t m_forecastGeneration = 0;
    std::uint64_t m_searchGeneration = 0;
    bool m_forecastRunning = false;
    double m_pause = 0;       // the pause after the latest failure; 0 after a success
    double m_pausedUntil = 0; // continuous time
    QPointer<QNetworkReply> m_forecastReply;
    QPointer<QNetworkReply> m_searchReply;
    platform::clock::Handle m_searchWait;
};

} // namespace vesk
