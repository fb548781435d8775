/*
 * Converts Date to and from the Qt and standard library clocks, with Unix seconds as the common
 * step.
 */
#include "shared/Date.h"

#include <cmath>

namespace vesk {

Date Date::fromQDateTime(const QDateTime& time)
{
    return fromUnix(static_cast<double>(time.toMSecsSinceEpoch()) / 1000.0);
}

Date Date::fromSystem(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    return fromUnix(duration<double>(time.time_since_epoch()).count());
}

Date Date::now()
{
    return fromSystem(std::chrono::system_clock::now());
}

QDateTime Date::toQDateTime() const
{
    // Rounded to the nearest millisecond, since arithmetic in doubles can land just below a whole
    // one and a bare cast would drop it.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unixSeconds() * 1000.0)), Qt::UTC);
}

std::chrono::system_clock::time_point Date::toSystem() const
{
    using namespace std::chrono;
    return system_clock::time_point(duration_cast<system_clock::duration>(duration<double>(unixSeconds())));
}

} // namespace vesk
