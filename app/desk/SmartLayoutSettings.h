#pragma once

#include "app/desk/SmartLayoutPreferences.h"

#include <QObject>
#include <QString>

#include <optional>

namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The automatic-layout rules on a defaults store and key. Every change stores the whole record and
// then announces it. Main thread only.
class SmartLayoutSettings final : public QObject {
    Q_OBJECT

public:
    static inline const QString defaultKey = QStringLiteral("vesk-smart-layouts-v1");

    // The rule a layout picker edits.
    enum class Rule { focus, externalDisplay, battery };

    // Reads the rules; stored data that does not decode reads as the defaults (off, no rules).
    explicit SmartLayoutSettings(
        platform::defaults::Defaults& defaults, QString key = defaultKey, QObject* parent = nullptr);

    const SmartLayoutPreferences& preferences() const { return m_preferences; }
    const QString& key() const { return m_key; }

    void setEnabled(bool enabled);
    // Sets or clears one rule; automatic layouts stay as they are.
    void assign(const std::optional<QString>& layout, Rule rule);
    // Clears every rule that names the layout.
    void removeLayout(const QString& id);
    // Switches automatic layouts on for a user who assigned layouts to sound outputs while nothing
    // at all, readable or not, is stored under the key.
    void migrateAudioRules(bool hasAssignments);

signals:
    // After every stored change.
    void preferencesChanged();

private:
    void store(SmartLayoutPreferences preferences);

    platform::defaults::Defaults& m_defaults;
    QString m_key;
    SmartLayoutPreferences m_preferences;
    // The stored rules did not decode; they are kept aside before the first store replaces them.
    bool m_unreadable = false;
};

} // namespace vesk
