/*
 * Writes the rules to JSON and reads them back leniently, so that one unusable rule costs neither
 * the other rules nor the switch.
 */
#include "app/desk/SmartLayoutPreferences.h"

#include <QTextBoundaryFinder>

namespace vesk {

namespace {

int characters(const QString& text)
{
    // Counts graphemes, not QChars: an "e" followed by a combining accent has size 2 but counts as
    // 1. Empty text has no next boundary and gives 0, which rule() rejects.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

std::optional<QString> rule(const json::Object& obj, std::string_view key)
{
    const auto it = obj.find(key);
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    const QString id = QString::fromStdString(it->get_ref<const std::string&>());
    const int length = characters(id);
    if (length < 1 || length > SmartLayoutPreferences::maximumLayoutLength)
        return std::nullopt;
    return id;
}

} // namespace

void SmartLayoutPreferences::toJson(json::Object& obj) const
{
    json::put(obj, "enabled", enabled);
    json::put(obj, "focus", focus);
    json::put(obj, "externalDisplay", externalDisplay);
    json::put(obj, "battery", battery);
}

SmartLayoutPreferences SmartLayoutPreferences::fromJson(const json::Object& obj)
{
    SmartLayoutPreferences preferences;
    // A record without "enabled" reads as off.
    preferences.enabled = json::opt<bool>(obj, "enabled").value_or(false);
    preferences.focus = rule(obj, "focus");
    preferences.externalDisplay = rule(obj, "externalDisplay");
    preferences.battery = rule(obj, "battery");
    return preferences;
}

} // namespace vesk
