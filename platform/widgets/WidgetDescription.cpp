/*
 * Tests whether a widget's description lists a given size; an empty list supports none.
 */
#include "platform/widgets/WidgetDescription.h"

#include <algorithm>

namespace platform::widgets {

bool WidgetDescription::supports(WidgetFamily family) const
{
    return std::find(families.begin(), families.end(), family) != families.end();
}

} // namespace platform::widgets
