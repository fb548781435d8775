/*
 * Writes and reads a request that has only its kind, so decoding ignores the object.
 */
#include "platform/ipc/GalleryRequest.h"

namespace platform::ipc {

void GalleryRequest::toJson(vesk::json::Object& obj) const
{
    vesk::json::put(obj, "kind", QString::fromLatin1(kind));
}

GalleryRequest GalleryRequest::fromJson(const vesk::json::Object&)
{
    return {};
}

} // namespace platform::ipc
