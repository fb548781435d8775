/*
 * Keeps the rules in memory and in the defaults store in step. Each setter changes a copy of the
 * current record and hands it to store(), which alone decides whether anything is written. The
 * constructor only reads, and notes when stored data could not be decoded.
 */
#include "app/desk/SmartLayoutSettings.h"

#include "platform/defaults/Defaults.h"
#include "shared/VeskError.h"

#include <utility>

namespace vesk {

SmartLayoutSettings::SmartLayoutSettings(platform::defaults::Defaults& defaults, QString key, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_key(std::move(key))
{
    // An absent key is not unreadable data: the flag stays false and the first store has nothing
    // to keep aside.
    if (!m_defaults.contains(m_key))
        return;
    const auto stored = m_defaults.data(m_key);
    auto preferences = stored ? decode<SmartLayoutPreferences>(*stored) : std::nullopt;
    if (preferences)
        m_preferences = std::move(*preferences);
    else
        m_unreadable = true;
}

void SmartLayoutSettings::setEnabled(bool enabled)
{
    auto preferences = m_preferences;
    preferences.enabled = enabled;
    store(std::move(preferences));
}

void SmartLayoutSettings::assign(const std::optional<QString>& layout, Rule rule)
{
    auto preferences = m_preferences;
    switch (rule) {
    case Rule::focus:
        preferences.focus = layout;
        break;
    case Rule::externalDisplay:
        preferences.externalDisplay = layout;
        break;
    case Rule::battery:
        preferences.battery = layout;
        break;
    }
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

void SmartLayoutSettings::migrateAudioRules(bool hasAssignments)
{
    if (!hasAssignments || m_defaults.contains(m_key))
        return;
    auto preferences = m_preferences;
    preferences.enabled = true;
    store(std::move(preferences));
}

void SmartLayoutSettings::store(SmartLayoutPreferences preferences)
{
    // Assigning what is already held writes nothing and sends no signal, even when the stored data
    // is unreadable.
    if (preferences == m_preferences)
        return;
    QByteArray data;
    try {
        // Encoding comes before any state changes, so a VeskError leaves memory, store and flag as
        // they were.
        data = encode(preferences);
    } catch (const VeskError&) {
        return;
    }
    m_preferences = std::move(preferences);
    // Has to run before setData() overwrites the key; the exchange clears the flag so that it
    // happens once.
    if (std::exchange(m_unreadable, false))
        m_defaults.keepUnreadable(m_key);
    m_defaults.setData(m_key, data);
    emit preferencesChanged();
}

} // namespace vesk
