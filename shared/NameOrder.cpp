/*
 * Builds a collator whose numeric mode puts "App 2" before "App 10".
 */
#include "shared/NameOrder.h"

#include <QLocale>

namespace vesk {

QCollator nameOrder()
{
    QLocale locale;
    // Has to precede the collator, which takes its locale at construction.
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

} // namespace vesk
