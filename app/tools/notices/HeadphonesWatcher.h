#pragma once

#include "app/tools/notices/NotchActivity.h"
#include "platform/clock/Clock.h"
#include "shared/Date.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

namespace platform::bluetooth {
class Bluetooth;
struct Device;
} // namespace platform::bluetooth
namespace platform::defaults {
class Defaults;
}

namespace vesk {

// Tells when Bluetooth headphones connect or disconnect, with their battery when they report one,
// while its setting is on. Devices already connected when watching begins post nothing, though
// their disconnection does. One per program, made by its composition root. Main thread only.
class HeadphonesWatcher final : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("vesk-headphone-notices");
    // Connections within this time of starting to watch post nothing.
    static constexpr double quietWindow = 3.0;
    // The battery is read again this long after a connection, as many devices report it late.
    static constexpr double rereadDelay = 3.2;

    HeadphonesWatcher(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
        platform::bluetooth::Bluetooth& bluetooth, QObject* parent = nullptr);
    ~HeadphonesWatcher() override;

    bool enabled() const { return m_enabled; }
    // Stores the setting, then begins watching, or stops and drops the pending battery re-reads.
    void setEnabled(bool on);
    // Begins watching while the setting is on.
    void start();
    bool watching() const { return m_watching; }
    // The last battery level seen for each device name; entries stay.
    const std::map<QString, int>& batteries() const { return m_batteries; }

    // Audio by its major class (4), or, for a device without a class, by an icon "audio-…".
    static bool isAudio(const platform::bluetooth::Device& device);
    static QString symbol(const QString& name, bool connected);
    // The level in 1…100; none for anything else.
    static std::optional<int> battery(const platform::bluetooth::Device& device);

signals:
    void enabledChanged();
    void batteriesChanged();
    void noticed(const NotchActivity& notice);

private:
    void begin();
    void stop();
    void registerPresent();
    void handleConnect(const platform::bluetooth::Device& device);
    void disconnected(const platform::bluetooth::Device& device);
    void remember(const QString& name, int level);
    static QString keyOf(const platform::bluetooth::Device& device);

    platform::defaults::Defaults& m_defaults;
    platform::clock::Clock& m_clock;
    platform::bluetooth::Bluetooth& m_bluetooth;
    bool m_enabled = false;
    bool m_watching = false;
    std::map<QString, int> m_batteries;
    // Device keys whose disconnection is to be told.
    std::set<QString> m_disconnectNotes;
    std::optional<Date> m_quietUntil;
    std::vector<platform::clock::Handle> m_rereads;
    std::vector<QMetaObject::Connection> m_follows;
};

} // namespace vesk
