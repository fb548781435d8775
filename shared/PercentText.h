#pragma once

#include <QLocale>
#include <QString>

namespace vesk {

// A fraction as a whole percentage written in the locale's own percent pattern ("80%", "80 %",
// "%80"), with its digits. QLocale knows no percent pattern, so ICU writes it.
QString percentText(double fraction, const QLocale& locale = QLocale());

} // namespace vesk
