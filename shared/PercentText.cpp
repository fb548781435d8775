/*
 * Formats through ICU and converts its UTF-16 text to a QString, with a plain number and percent
 * sign as the fallback.
 */
#include "shared/PercentText.h"

#include <unicode/measunit.h>
#include <unicode/numberformatter.h>

namespace vesk {

QString percentText(double fraction, const QLocale& locale)
{
    UErrorCode status = U_ZERO_ERROR;
    // The scale multiplies by 100 before rounding, so 0.8 is formatted as 80.
    const icu::UnicodeString text = icu::number::NumberFormatter::withLocale(icu::Locale(locale.name().toUtf8()))
                                        .unit(icu::MeasureUnit::getPercent())
                                        .scale(icu::number::Scale::powerOfTen(2))
                                        .precision(icu::number::Precision::integer())
                                        .formatDouble(fraction, status)
                                        .toString(status);
    // Both ICU calls share one status, so this single check covers formatting and text conversion.
    if (U_FAILURE(status))
        return locale.toString(qRound(fraction * 100)) + QLatin1Char('%');
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

} // namespace vesk
