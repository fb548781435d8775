/*
 * Follows Bluetooth connections of audio devices and turns them into notices. Two stores carry the
 * state: m_disconnectNotes holds the devices whose disconnection will be told and is emptied by
 * stop(), while m_batteries keeps levels by name across stops. begin() opens the quiet window,
 * connects the service's signals and takes in what is already connected. After that,
 * handleConnect() posts at once with the level known so far and sets a timer that posts again if
 * the level turns out different.
 */
#include "app/tools/notices/HeadphonesWatcher.h"

#include "platform/bluetooth/Bluetooth.h"
#include "platform/defaults/Defaults.h"
#include "shared/Observed.h"

#include <QPointer>

#include <algorithm>

namespace vesk {

namespace {

constexpr int audioMajorClass = 4;

// Only a level brings a ring and a charge colour: 15 gives a ring of 15 in the warning tone, no
// level gives no gauge and the plain tone.
NotchActivity notice(const QString& name, const QString& detail, std::optional<int> level)
{
    NotchActivity out{HeadphonesWatcher::symbol(name, detail == QStringLiteral("Connected")), name, detail,
        NotchActivity::Gauge::none(), NotchActivity::Tone::plain};
    if (level) {
        out.gauge = NotchActivity::Gauge::ring(*level);
        out.tone = NotchActivity::toneForCharge(*level);
    }
    return out;
}

} // namespace

HeadphonesWatcher::HeadphonesWatcher(platform::defaults::Defaults& defaults, platform::clock::Clock& clock,
    platform::bluetooth::Bluetooth& bluetooth, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_clock(clock),
      m_bluetooth(bluetooth),
      m_enabled(defaults.boolean(enabledKey).value_or(false))
{}

HeadphonesWatcher::~HeadphonesWatcher()
{
    stop();
}

bool HeadphonesWatcher::isAudio(const platform::bluetooth::Device& device)
{
    // A class of 0 counts as no class and falls through to the icon; any other class decides
    // alone, whatever the icon says.
    if (device.deviceClass && *device.deviceClass != 0)
        return device.majorClass() == audioMajorClass;
    return device.icon.startsWith(QStringLiteral("audio-"));
}

QString HeadphonesWatcher::symbol(const QString& name, bool)
{
    const QString lower = name.toLower();
    // The longer names come first, since "airpods pro" also contains "airpods".
    if (lower.contains(QStringLiteral("airpods max")))
        return QStringLiteral("airpodsmax");
    if (lower.contains(QStringLiteral("airpods pro")))
        return QStringLiteral("airpodspro");
    if (lower.contains(QStringLiteral("airpods")))
        return QStringLiteral("airpods");
    if (lower.contains(QStringLiteral("beats")))
        return QStringLiteral("beats.headphones");
    return QStringLiteral("headphones");
}

std::optional<int> HeadphonesWatcher::battery(const platform::bluetooth::Device& device)
{
    if (device.battery && *device.battery >= 1 && *device.battery <= 100)
        return device.battery;
    return std::nullopt;
}

QString HeadphonesWatcher::keyOf(const platform::bluetooth::Device& device)
{
    // The address when there is one, since two devices can bear the same name.
    return device.address.isEmpty() ? device.name.value_or(QString()) : device.address;
}

void HeadphonesWatcher::setEnabled(bool on)
{
    assignObserved(this, m_enabled, on, &HeadphonesWatcher::enabledChanged);
    m_defaults.setBoolean(enabledKey, on);
    if (on)
        begin();
    else
        stop();
}

void HeadphonesWatcher::start()
{
    if (m_enabled)
        begin();
}

void HeadphonesWatcher::begin()
{
    if (m_watching)
        return;
    m_watching = true;
    m_quietUntil = m_clock.now().adding(quietWindow);
    using platform::bluetooth::Bluetooth;
    m_follows = {
        connect(&m_bluetooth, &Bluetooth::connected, this, &HeadphonesWatcher::handleConnect),
        connect(&m_bluetooth, &Bluetooth::disconnected, this, &HeadphonesWatcher::disconnected),
        connect(&m_bluetooth, &Bluetooth::listed, this, &HeadphonesWatcher::registerPresent),
    };
    registerPresent();
}

void HeadphonesWatcher::stop()
{
    for (const auto& connection : m_follows)
        disconnect(connection);
    m_follows.clear();
    m_watching = false;
    m_disconnectNotes.clear();
    // A re-read still waiting would tell of a connection after the switch went off.
    for (auto& reread : m_rereads)
        reread.cancel();
    m_rereads.clear();
}

void HeadphonesWatcher::registerPresent()
{
    // The service tells nothing of devices connected before we looked: take them in silently.
    for (const auto& device : m_bluetooth.devices()) {
        if (!device.connected || !isAudio(device) || !device.name)
            continue;
        m_disconnectNotes.insert(keyOf(device));
        if (const auto level = battery(device))
            remember(*device.name, *level);
    }
}

void HeadphonesWatcher::remember(const QString& name, int level)
{
    const auto it = m_batteries.find(name);
    if (it != m_batteries.end() && it->second == level)
        return;
    m_batteries[name] = level;
    emit batteriesChanged();
}

void HeadphonesWatcher::handleConnect(const platform::bluetooth::Device& device)
{
    if (!isAudio(device) || !device.name)
        return;
    const QString name = *device.name;
    m_disconnectNotes.insert(keyOf(device));
    if (const auto level = battery(device))
        remember(name, *level);
    // Tested after the stores are filled, so a device that connects in the quiet window still has
    // its level kept and its disconnection told.
    if (m_quietUntil && m_clock.now() < *m_quietUntil)
        return;
    std::optional<int> shown;
    // The level was either stored just above or stems from an earlier connection; the later
    // re-read corrects it.
    if (const auto it = m_batteries.find(name); it != m_batteries.end())
        shown = it->second;
    emit noticed(notice(name, QStringLiteral("Connected"), shown));

    // Drops handles that are no longer active, so the list does not grow with each connection.
    std::erase_if(m_rereads, [](const platform::clock::Handle& h) { return !h.active(); });
    QPointer self(this);
    m_rereads.push_back(m_clock.after(rereadDelay, [self, id = device.id, name, shown] {
        if (!self)
            return;
        // Asked afresh by id, as the device may have gone or disconnected in the meantime.
        const auto now = self->m_bluetooth.device(id);
        if (!now || !now->connected)
            return;
        const auto level = battery(*now);
        if (!level)
            return;
        self->remember(name, *level);
        // With 80 shown, a re-read of 80 stays silent and one of 60 posts a second notice; with
        // none shown, any valid level posts.
        if (!shown || *level != *shown)
            emit self->noticed(notice(name, QStringLiteral("Connected"), level));
    }));
}

void HeadphonesWatcher::disconnected(const platform::bluetooth::Device& device)
{
    // Erasing is also the test: a device not taken in before, or a second signal for the same
    // disconnection, posts nothing.
    if (m_disconnectNotes.erase(keyOf(device)) == 0)
        return;
    if (isAudio(device) && device.name)
        emit noticed(notice(*device.name, QStringLiteral("Disconnected"), std::nullopt));
}

} // namespace vesk
