#include "platform/network/Network.h"

#include <algorithm>

namespace platform::network {

bool NetworkPath::usesInterfaceType(InterfaceType type) const
{
    return std::find(usedTypes.begin(), usedTypes.end(), type) != usedTypes.end();
}

} // namespace platform::network
