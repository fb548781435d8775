#pragma once

#include "shared/Json.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The rules of automatic layouts: whether they are on, and the layout each condition picks.
struct SmartLayoutPreferences {
    bool enabled = false;
    std::optional<QString> focus;
    std::optional<QString> externalDisplay;
    std::optional<QString> battery;

    bool operator==(const SmartLayoutPreferences&) const = default;

    void toJson(json::Object& obj) const;
    static SmartLayoutPreferences fromJson(const json::Object& obj);
};

// The automatic-layout rules on a defaults store and key. Today it keeps and stores the rules;
// nothing acts on the condition rules yet. Main thread only.
class SmartLayoutSettings final : public QObject {
    Q_OBJECT

public:
    SmartLayoutSettings(platform::defaults::Defaults& defaults, QString key, QObject* parent = nullptr);

    const SmartLayoutPreferences& preferences() const { return m_preferences; }
    // Called after the rules changed and were stored.
    std::function<void()> onChange;

    // Switches automatic layouts on for a user who assigned layouts to sound outputs before any
    // rule was stored; nothing once rules were stored.
    void migrateAudioRules(bool hasAssignments);
    void setEnabled(bool enabled);
    // Clears every rule that names the layout.
    void removeLayout(const QString& id);

signals:
    void preferencesChanged();

private:
    void store(SmartLayoutPreferences preferences);

    platform::defaults::Defaults& m_defaults;
    QString m_key;
    SmartLayoutPreferences m_preferences;
};

} // namespace vesk
