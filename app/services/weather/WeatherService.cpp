/*
 * Keeps the chosen city, its last forecast and the unit setting, and fetches forecasts and city
 * searches. A request goes through get, which yields a size-limited body or nothing; an executor
 * job decodes the body, and a finish closure applies the result through the setters. Forecast and
 * search each have a generation counter, raised for each new request, and a result carrying an
 * older number is ignored. Temperatures stay in Celsius and are converted only for display.
 */
#include "app/services/weather/WeatherService.h"

#include "app/services/weather/WeatherAnswers.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "platform/widgets/WidgetCenter.h"
#include "shared/Observed.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace vesk {

namespace {

// User-perceived characters, as the search's two-character rule counts them.
int graphemes(const QString& text)
{
    // An "e" followed by a combining accent counts as one, though it is two code units; empty text
    // counts zero.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Shared by both signal handlers of one reply, which keep it alive through their captured
// shared_ptr. Once refused is set, the body is incomplete and must not be used.
struct Download {
    QByteArray body;
    bool refused = false;
    platform::clock::Handle deadline;
};

// Ends a request that no longer counts: nothing of it reaches the service.
void drop(QPointer<QNetworkReply>& reply, QObject* receiver)
{
    if (!reply)
        return;
    // abort emits finished, so the disconnect has to come first or the handler would report a
    // failure. With that handler gone, deleteLater must be called here.
    reply->disconnect(receiver);
    reply->abort();
    reply->deleteLater();
    reply = nullptr;
}

} // namespace

WeatherService::WeatherService(platform::clock::Clock& clock, platform::executor::Executor& executor,
    platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets, QNetworkAccessManager& network,
    Settings settings, QObject* parent)
    : QObject(parent),
      m_clock(clock),
      m_executor(executor),
      m_defaults(defaults),
      m_widgets(widgets),
      m_network(network),
      m_settings(std::move(settings))
{
    m_place = stored<WeatherPlace>(placeKey);
    m_report = stored<WeatherReport>(reportKey);
    // value_or keeps a stored false apart from no setting at all: the locale decides only when
    // nothing is stored, and its choice is not written back.
    m_fahrenheit =
        m_defaults.boolean(fahrenheitKey).value_or(m_settings.locale.measurementSystem() == QLocale::ImperialUSSystem);
}

WeatherService::WeatherService(platform::clock::Clock& clock, platform::executor::Executor& executor,
    platform::defaults::Defaults& defaults, platform::widgets::WidgetCenter& widgets, QNetworkAccessManager& network)
    : WeatherService(clock, executor, defaults, widgets, network, Settings{})
{}

WeatherService::~WeatherService()
{
    // The waiting search captures a bare this, so it must not fire after destruction. Executor
    // completions are not stopped here; they check a QPointer instead.
    m_searchWait.cancel();
    drop(m_forecastReply, this);
    drop(m_searchReply, this);
}

template <typename T>
std::optional<T> WeatherService::stored(const QString& key)
{
    if (!m_defaults.contains(key))
        return std::nullopt;
    if (const auto bytes = m_defaults.data(key))
        if (auto value = decode<T>(*bytes))
            return value;
    // Reached only when the key exists but gives no decodable value; an absent key has returned
    // above.
    m_defaults.keepUnreadable(key);
    return std::nullopt;
}

std::optional<InstrumentReading> WeatherService::reading() const
{
    if (!m_place || !m_report)
        return std::nullopt;
    return InstrumentReading{degrees(m_report->temperature),
        m_place->name + QStringLiteral(" \u00b7 ") + WeatherCode::title(m_report->code), std::nullopt,
        {WeatherCode::symbol(m_report->code, m_report->isDay)}};
}

QString WeatherService::degrees(double celsius) const
{
    // 21.5 Celsius is 70.7 Fahrenheit and shows as 71°. -0.4 rounds to negative zero, which the
    // integer cast below turns into a plain "0°".
    const double value = m_fahrenheit ? celsius * 9 / 5 + 32 : celsius;
    const double rounded = std::round(value); // halves away from zero
    // 2^63 is exactly representable; anything at or past it has no 64-bit whole number.
    constexpr double limit = 9223372036854775808.0;
    // Casting a double outside the qint64 range is undefined, so the test comes first. -2^63
    // itself still fits, hence the strict lower comparison.
    if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit)
        return QStringLiteral("\u2014");
    return QString::number(static_cast<qint64>(rounded)) + QStringLiteral("\u00b0");
}

// The report holds Celsius, so a change of unit needs no new fetch. The setting is saved before
// the reload is requested, so a reload that reads it finds the new value.
void WeatherService::setFahrenheit(bool on)
{
    assignObserved(this, m_fahrenheit, on, &WeatherService::fahrenheitChanged);
    m_defaults.setBoolean(fahrenheitKey, on);
    m_widgets.reloadTimelines(widgetKind);
}

// The old report belongs to the previous city, so it is cleared in memory and in the defaults;
// otherwise a restart could pair the new name with the old temperatures. The refresh is forced
// because a request for the previous city may be running or a pause may be in force.
void WeatherService::choose(const WeatherPlace& place)
{
    setPlace(place);
    try {
        m_defaults.setData(placeKey, encode(place));
    } catch (const VeskError&) {
        // A place that cannot be written holds for this run only.
    }
    setReport(std::nullopt);
    m_defaults.remove(reportKey);
    setResults({});
    refresh(true);
}

void WeatherService::refresh(bool force)
{
    if (!m_place)
        return;
    if (!force && (m_forecastRunning || m_clock.continuous() < m_pausedUntil))
        return;
    if (force) {
        // This stops the transfer only; a decode already in the executor is caught by the new
        // generation number below.
        drop(m_forecastReply, this);
        m_pause = 0;
        m_pausedUntil = 0;
    }
    setBusy(true);
    m_forecastRunning = true;
    const std::uint64_t generation = ++m_forecastGeneration;
    // finish uses a bare this, so its callers must know the service is alive: the network handler
    // has this as its connection context, and the executor completion checks self.
    const auto finish = [this, generation](std::optional<WeatherReport> report) {
        if (generation != m_forecastGeneration)
            return;
        if (report) {
            setReport(*report);
            setMessage(std::nullopt);
            try {
                m_defaults.setData(reportKey, encode(*report));
            } catch (const VeskError&) {}
            m_widgets.reloadTimelines(widgetKind);
            m_pause = 0;
            m_pausedUntil = 0;
        } else {
            setMessage(unavailable);
            // A server that answers junk is not asked again at every slow read.
            m_pause = m_pause == 0 ? firstPause : std::min(m_pause * 2, longestPause);
            // Successive failures wait firstPause, then twice and four times that, up to
            // longestPause; a success or a forced refresh starts over. The previous report stays
            // in place meanwhile.
            m_pausedUntil = m_clock.continuous() + m_pause;
        }
        // Cleared after decoding, not when the transfer ends, so an unforced refresh cannot start
        // a second request in between.
        m_forecastRunning = false;
        setBusy(false);
    };
    m_forecastReply = get(WeatherAnswers::forecastAddress(m_settings.forecastHost, *m_place),
        [this, finish](std::optional<QByteArray> body) {
            if (!body) {
                finish(std::nullopt);
                return;
            }
            // The job owns the body and touches no member of the service. The time is taken as the
            // answer arrives and becomes both the report's fetched time and the cut-off for its
            // hours.
            m_executor.run([body = std::move(*body), now = m_clock.now()](
                               std::stop_token) { return WeatherAnswers::report(body, now); },
                [self = QPointer<WeatherService>(this), finish](std::optional<WeatherReport> report) {
                    if (self)
                        finish(std::move(report));
                });
        });
}

void WeatherService::refreshIfNeeded()
{
    if (!m_place)
        return;
    // A report dated ahead of the clock counts as stale, so a clock set back cannot freeze it.
    if (m_report && m_clock.wallSince(m_report->fetched) < freshFor)
        return;
    // Unforced, so a pause after failures still holds and a running request is left alone.
    refresh(false);
}

void WeatherService::search(const QString& text)
{
    // A new text withdraws the previous one at every stage: the wait, the transfer and, through
    // the generation, a decode under way. Typing "Os" and then "Osl" within searchPause sends one
    // request, for "Osl".
    m_searchWait.cancel();
    drop(m_searchReply, this);
    const std::uint64_t generation = ++m_searchGeneration;
    const QString trimmed = text.trimmed();
    if (graphemes(trimmed) < 2) {
        setResults({});
        setSearching(false);
        return;
    }
    setSearching(true);
    m_searchWait = m_clock.after(searchPause, [this, trimmed, generation] { sendSearch(trimmed, generation); });
}

void WeatherService::sendSearch(const QString& text, std::uint64_t generation)
{
    if (generation != m_searchGeneration)
        return;
    const auto finish = [this, text, generation](std::optional<std::vector<WeatherPlace>> places) {
        if (generation != m_searchGeneration)
            return;
        const bool failed = !places;
        std::vector<WeatherPlace> found = places.value_or(std::vector<WeatherPlace>{});
        const bool none = found.empty();
        // The list is moved away here, so none has to be read before it.
        setResults(std::move(found));
        setSearching(false);
        // A failure is told apart from an answer without cities, so an offline user is not told
        // that the city does not exist.
        if (failed)
            setMessage(unavailable);
        else if (none)
            setMessage(QStringLiteral("No city found for \u201c%1\u201d.").arg(text));
        else
            setMessage(std::nullopt);
    };
    m_searchReply = get(WeatherAnswers::searchAddress(m_settings.searchHost, text, languageCode(m_settings.locale)),
        [this, finish](std::optional<QByteArray> body) {
            if (!body) {
                finish(std::nullopt);
                return;
            }
            m_executor.run([body = std::move(*body)](std::stop_token) { return WeatherAnswers::places(body); },
                [self = QPointer<WeatherService>(this), finish](std::optional<std::vector<WeatherPlace>> places) {
                    if (self)
                        finish(std::move(places));
                });
        });
}

// Calls done once when the reply finishes, with the body or, on failure, with nothing; after drop
// it is not called. The reply deletes itself after finishing, so callers keep it in a QPointer.
QNetworkReply* WeatherService::get(const QUrl& url, std::function<void(std::optional<QByteArray>)> done)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tallowmere"));
    request.setTransferTimeout(timeoutMs);
    QNetworkReply* reply = m_network.get(request);
    auto state = std::make_shared<Download>();
    // The transfer time-out only counts idle time, so a server that drips its answer would hold the
    // request for good: the whole request ends 15 seconds after it started.
    state->deadline = m_clock.after(timeoutMs / 1000.0, [reply = QPointer<QNetworkReply>(reply)] {
        // The abort makes the reply finish with an error, so a timed-out request takes the
        // ordinary failure path.
        if (reply)
            reply->abort();
    });
    // The body is taken as it arrives and the transfer ends on its limit's byte, never buffered whole.
    connect(reply, &QIODevice::readyRead, this, [reply, state] {
        if (state->refused)
            return;
        // With ten bytes left before the limit and fifty waiting, only ten are read. Reaching the
        // limit already refuses the answer, so the longest body accepted is bodyLimit - 1 bytes.
        state->body += reply->read(bodyLimit - state->body.size());
        if (state->body.size() >= bodyLimit) {
            state->refused = true;
            // Not from inside the reply's own signal; queued on the reply itself, where its network
            // events are, rather than through the Executor.
            QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    });
    connect(reply, &QNetworkReply::finished, this, [reply, state, done = std::move(done)] {
        state->deadline.cancel();
        reply->deleteLater();
        if (state->refused || reply->error() != QNetworkReply::NoError
            || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
            done(std::nullopt);
            return;
        }
        // Collects what readyRead has not yet taken, under the same limit; bytes still waiting
        // afterwards mean the answer was too long.
        state->body += reply->read(bodyLimit - state->body.size());
        if (state->body.size() >= bodyLimit || reply->bytesAvailable() > 0) {
            done(std::nullopt);
            return;
        }
        done(std::move(state->body));
    });
    return reply;
}

// Only the language is sent, not the region: German as set for Austria gives "de". The C locale
// and a language without a code fall back to English.
QString WeatherService::languageCode(const QLocale& locale)
{
    const QLocale::Language language = locale.language();
    if (language == QLocale::C || language == QLocale::AnyLanguage)
        return QStringLiteral("en");
    const QString code = QLocale::languageToCode(language);
    return code.isEmpty() ? QStringLiteral("en") : code;
}

// The constructor fills m_place and m_report directly; later changes go through these setters,
// which hand assignObserved the member together with its change signal.
void WeatherService::setPlace(std::optional<WeatherPlace> place)
{
    assignObserved(this, m_place, std::move(place), &WeatherService::placeChanged);
}

void WeatherService::setReport(std::optional<WeatherReport> report)
{
    assignObserved(this, m_report, std::move(report), &WeatherService::reportChanged);
}

void WeatherService::setBusy(bool busy)
{
    assignObserved(this, m_busy, busy, &WeatherService::busyChanged);
}

void WeatherService::setMessage(std::optional<QString> message)
{
    assignObserved(this, m_message, std::move(message), &WeatherService::messageChanged);
}

void WeatherService::setResults(std::vector<WeatherPlace> results)
{
    assignObserved(this, m_results, std::move(results), &WeatherService::resultsChanged);
}

void WeatherService::setSearching(bool searching)
{
    assignObserved(this, m_searching, searching, &WeatherService::searchingChanged);
}

} // namespace vesk
