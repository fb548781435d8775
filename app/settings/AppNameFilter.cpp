#include "app/settings/AppNameFilter.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace vesk {

AppNameFilter::AppNameFilter(const QLocale& locale)
    : m_turkic(locale.language() == QLocale::Turkish || locale.language() == QLocale::Azerbaijani)
{}

QString AppNameFilter::fold(const QString& text) const
{
    // One composed form first, so "é" typed and "é" stored as e plus a mark compare equal.
    const QString composed = text.normalized(QString::NormalizationForm_C);
    icu::UnicodeString folded(false, reinterpret_cast<const UChar*>(composed.utf16()), int32_t(composed.size()));
    folded.foldCase(m_turkic ? U_FOLD_CASE_EXCLUDE_SPECIAL_I : U_FOLD_CASE_DEFAULT);
    return QString(reinterpret_cast<const QChar*>(folded.getBuffer()), folded.length());
}

} // namespace vesk
