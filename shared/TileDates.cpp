#include "shared/TileDates.h"

#include <unicode/calendar.h>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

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
    const icu::Locale locale(calendar.locale.name().toUtf8().constData());
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat formatter(pattern(skeleton, locale), locale, status);
    if (U_FAILURE(status))
        return {};
    formatter.adoptTimeZone(icu::TimeZone::createTimeZone(unicode(QString::fromUtf8(calendar.timeZone.id()))));
    icu::UnicodeString out;
    formatter.format(UDate(date.unixSeconds() * 1000.0), out);
    return qt(out);
}

} // namespace vesk::TileDates
