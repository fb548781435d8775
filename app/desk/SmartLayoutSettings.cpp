#include "app/desk/SmartLayoutSettings.h"

#include "platform/defaults/Defaults.h"
#include "shared/Observed.h"

namespace vesk {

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
    preferences.enabled = json::req<bool>(obj, "enabled");
    preferences.focus = json::opt<QString>(obj, "focus");
    preferences.externalDisplay = json::opt<QString>(obj, "externalDisplay");
    preferences.battery = json::opt<QString>(obj, "battery");
    return preferences;
}

SmartLayoutSettings::SmartLayoutSettings(platform::defaults::Defaults& defaults, QString key, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_key(std::move(key))
{
    if (const auto stored = m_defaults.data(m_key)) {
        if (auto preferences = decode<SmartLayoutPreferences>(*stored))
            m_preferences = std::move(*preferences);
    }
}

void SmartLayoutSettings::migrateAudioRules(bool hasAssignments)
{
    if (!hasAssignments || m_defaults.contains(m_key))
        return;
    auto preferences = m_preferences;
    preferences.enabled = true;
    store(std::move(preferences));
}

void SmartLayoutSettings::setEnabled(bool enabled)
{
    auto preferences = m_preferences;
    preferences.enabled = enabled;
    store(std::move(preferences));
}

void SmartLayoutSettings::removeLayout(const QString& id)
{
    auto preferences = m_preferences;
    for (auto* rule : {&preferences.focus, &preferences.externalDisplay, &preferences.battery}) {
        if (*rule == id)
            rule->reset();
    }
    store(std::move(preferences));
}

void SmartLayoutSettings::store(SmartLayoutPreferences preferences)
{
    if (preferences == m_preferences)
        return;
    m_defaults.setData(m_key, encode(preferences));
    assignObserved(this, m_preferences, std::move(preferences), &SmartLayoutSettings::preferencesChanged);
    if (onChange)
        onChange();
}

} // namespace vesk
