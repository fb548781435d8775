/*
 * Gives a property value's size in bytes by visiting whichever alternative its variant holds.
 */
#include "platform/audio/AudioTypes.h"

namespace platform::audio {

quint32 dataSize(const PropertyData& data)
{
    struct Size {
        quint32 operator()(std::monostate) const { return 0; }
        quint32 operator()(quint32) const { return 4; }
        quint32 operator()(float) const { return 4; }
        quint32 operator()(const QString&) const { return textReferenceSize; }
        // Three ids give 3 * 4 = 12 bytes, and an empty list gives 0.
        quint32 operator()(const std::vector<ObjectID>& ids) const { return quint32(ids.size() * sizeof(ObjectID)); }
    };
    return std::visit(Size{}, data);
}

} // namespace platform::audio
