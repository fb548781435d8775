// Any typed or pasted query: an answer is finite and formats to a number that reads back.
#include "app/tools/launcher/LauncherMath.h"

#include <QByteArray>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto value = vesk::LauncherMath::answer(text);
    if (!value)
        return 0;
    if (!std::isfinite(*value))
        std::abort();
    const QString shown = vesk::LauncherMath::format(*value);
    bool ok = false;
    const double back = shown.toDouble(&ok);
    const int dot = shown.indexOf(QLatin1Char('.'));
    if (!ok || shown.contains(QLatin1Char(',')) || (dot >= 0 && shown.size() - dot - 1 > 8)
        || std::abs(back - *value) > 0.5e-8 * (1 + std::abs(*value)))
        std::abort();
    return 0;
}
