/*
 * Writes and reads the Desktop Bar's settings as JSON; both functions must use the same key for a
 * field, or a saved value is not found again.
 */
#include "app/bar/DesktopBarConfiguration.h"

namespace vesk {

void DesktopBarConfiguration::toJson(json::Object& obj) const
{
    json::put(obj, "enabled", enabled);
    json::put(obj, "mode", mode);
    json::put(obj, "placement", placement);
    json::put(obj, "display", display);
    json::put(obj, "modules", modules);
    json::put(obj, "pins", pins);
    json::put(obj, "anchor", anchor);
    json::put(obj, "scale", scale);
    json::put(obj, "orientation", orientation);
}

DesktopBarConfiguration DesktopBarConfiguration::fromJson(const json::Object& obj)
{
    DesktopBarConfiguration c;
    c.enabled = json::req<bool>(obj, "enabled");
    c.mode = json::req<DesktopBarMode>(obj, "mode");
    c.placement = json::req<DesktopBarPlacement>(obj, "placement");
    c.display = json::req<DesktopBarDisplay>(obj, "display");
    c.modules = json::req<std::vector<DesktopBarModule>>(obj, "modules");
    c.pins = json::req<std::vector<AppShortcut>>(obj, "pins");
    // The last three keys fill optional fields, so "not set" stays distinct from a stored scale of
    // 1. No range is checked here; the controller bounds the scale after loading.
    c.anchor = json::opt<DeskDisplayAnchor>(obj, "anchor");
    c.scale = json::opt<double>(obj, "scale");
    c.orientation = json::opt<DesktopBarOrientation>(obj, "orientation");
    return c;
}

} // namespace vesk
