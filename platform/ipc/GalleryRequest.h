#pragma once

#include "shared/Json.h"

namespace platform::ipc {

// Widget host: open the gallery; a second start of the host hands this to the running one.
struct GalleryRequest {
    static constexpr const char* kind = "gallery";

    void toJson(vesk::json::Object& obj) const;
    static GalleryRequest fromJson(const vesk::json::Object& obj);
    bool operator==(const GalleryRequest&) const = default;
};

} // namespace platform::ipc
