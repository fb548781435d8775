#include "shared/TileDates.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace vesk::TileDates {

namespace {

icu::UnicodeString unicode(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
}

QString qt(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

icu::UnicodeString pattern(const char* skeleton, const icu::Locale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status))
        return icu::UnicodeString::fromUTF8(skeleton);
    const icu::UnicodeString best = generator->getBestPattern(icu::UnicodeString::fromUTF8(skeleton), status);
    return U_FAILURE(status) ? icu::UnicodeString::fromUTF8(skeleton) : best;
}

} // namespace

QString format(Date date, const char* skeleton, const CalendarContext& calendar)
{
    // Making a pattern generator and a formatter reads the locale's data each time, which costs far
    // more than the formatting; they are made once per locale and skeleton and shared under a lock.
    // Each keeps the zone it was last given: a zone is read from ICU's data only when it changes.
    // It keeps its last answer too: views of one moment (the clocks at a new minute) ask in turn.
    struct Formatter {
        std::unique_ptr<icu::SimpleDateFormat> format;
        std::optional<QByteArray> zone;
        std::optional<std::pair<double, QString>> last;
    };
    static std::mutex lock;
    static std::map<std::pair<std::string, std::string>, Formatter> formatters;
    const std::string localeName = calendar.locale.name().toStdString();
    const std::lock_guard<std::mutex> guard(lock);
    auto& formatter = formatters[{localeName, skeleton}];
    if (!formatter.format) {
        const icu::Locale locale(localeName.c_str());
        UErrorCode status = U_ZERO_ERROR;
        auto made = std::make_unique<icu::SimpleDateFormat>(pattern(skeleton, locale), locale, status);
        if (U_FAILURE(status)) {
            formatters.erase({localeName, skeleton});
            return {};
        }
        formatter.format = std::move(made);
    }
    const QByteArray zone = calendar.timeZone.id();
    if (formatter.zone != zone) {
        formatter.format->adoptTimeZone(icu::TimeZone::createTimeZone(unicode(QString::fromUtf8(zone))));
        formatter.zone = zone;
        formatter.last.reset();
    }
    if (formatter.last && formatter.last->first == date.unixSeconds())
        return formatter.last->second;
    icu::UnicodeString out;
    formatter.format->format(UDate(date.unixSeconds() * 1000.0), out);
    formatter.last = {date.unixSeconds(), qt(out)};
    return formatter.last->second;
}

} // namespace vesk::TileDates
