/*
 * Turns property queries on the audio objects into device lists and sound states, and checks each
 * user change before writing it. Reads report a failure as an absent value or a shorter list,
 * while setVolume, setMute and select throw a VeskError. Volume and mute changes must name the
 * device that is still the default, so a request made for an earlier output is refused. Listener
 * blocks are kept under a mutex, since removal needs the same block that was registered.
 */
#include "app/shell/readings/AudioHardware.h"

#include "shared/Measures.h"
#include "shared/VeskError.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

using namespace platform::audio;

namespace {

const QString outputChanged = QStringLiteral("The output changed. Select the current device and try again.");
const QString noVolume = QStringLiteral("This output does not offer volume adjustment.");
const QString noMute = QStringLiteral("This output does not offer mute.");
const QString notSelectable = QStringLiteral("This output cannot be selected.");

// Asks for the size first and then for the data. A failed query, a size too small for one id or
// data of another type gives an empty list, so callers can't tell failure from no ids.
std::vector<ObjectID> readIDs(AudioObjects& objects, ObjectID object, const PropertyAddress& address)
{
    quint32 size = 0;
    if (objects.propertyDataSize(object, address, size) != status::ok || size < sizeof(ObjectID))
        return {};
    PropertyData data;
    if (objects.propertyData(object, address, size, data) != status::ok)
        return {};
    const auto* ids = std::get_if<std::vector<ObjectID>>(&data);
    if (!ids)
        return {};
    // Only as many as the returned size holds.
    return std::vector<ObjectID>(
        ids->begin(), ids->begin() + std::min<std::size_t>(ids->size(), size / sizeof(ObjectID)));
}

} // namespace

AudioHardware::AudioHardware(AudioObjects& objects) : m_objects(objects) {}

template <typename T>
std::optional<T> AudioHardware::read(ObjectID object, const PropertyAddress& address) const
{
    PropertyData data;
    // A text property is requested with its reference size, because the size of a QString object
    // says nothing about the property.
    quint32 size = std::is_same_v<T, QString> ? textReferenceSize : quint32(sizeof(T));
    if (m_objects.propertyData(object, address, size, data) != status::ok)
        return std::nullopt;
    // Data holding another type than T counts as unreadable, so a wrong type never reaches the
    // caller as a value.
    const T* value = std::get_if<T>(&data);
    if (!value)
        return std::nullopt;
    if constexpr (std::is_same_v<T, QString>) {
        // A null string means no text was given; an empty string that isn't null is passed on.
        if (value->isNull())
            return std::nullopt;
    }
    return *value;
}

bool AudioHardware::settable(ObjectID object, const PropertyAddress& address) const
{
    bool answer = false;
    return m_objects.isPropertySettable(object, address, answer) == status::ok && answer;
}

template <typename T>
void AudioHardware::write(ObjectID object, const PropertyAddress& address, T value) const
{
    // T decides which type the PropertyData holds, so callers convert first: float for volume,
    // quint32 for mute and device ids.
    const Status status = m_objects.setPropertyData(object, address, quint32(sizeof(T)), PropertyData(value));
    if (status != status::ok)
        throw VeskError(QStringLiteral("The sound server refused the change: %1.").arg(m_objects.errorText(status)));
}

std::vector<OutputDevice> AudioHardware::outputs() const
{
    std::vector<OutputDevice> devices;
    for (ObjectID id : readIDs(m_objects, systemObject, address::devices)) {
        // A device without output streams, such as a plain microphone, is left out. So is one
        // whose uid or name can't be read, as an OutputDevice needs both.
        if (readIDs(m_objects, id, address::outputStreams).empty())
            continue;
        const auto uid = read<QString>(id, address::deviceUID);
        if (!uid)
            continue;
        const auto name = read<QString>(id, address::name);
        if (!name)
            continue;
        devices.push_back(OutputDevice{id, *uid, *name});
    }
    QCollator collator{QLocale()};
    // Digits compare by value, so "Output 2" comes before "Output 10". The stable sort keeps the
    // system's order for names that compare equal.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(devices.begin(), devices.end(),
        [&](const OutputDevice& a, const OutputDevice& b) { return collator.compare(a.name, b.name) < 0; });
    return devices;
}

std::optional<ObjectID> AudioHardware::defaultOutput() const
{
    const auto id = read<quint32>(systemObject, address::defaultOutputDevice);
    if (!id || *id == unknownObject)
        return std::nullopt;
    return *id;
}

std::optional<AudioHardware::VolumeControl> AudioHardware::volumeControl(ObjectID device) const
{
    // The virtual main volume is tried first, then the scalar one. The address that answered is
    // returned with the value, so that setVolume writes to the same control that was read.
    for (const PropertyAddress& address : {address::virtualMainVolume, address::volumeScalar}) {
        const auto value = read<float>(device, address);
        // NaN fails this comparison and infinity exceeds the limit, so either one moves on to the
        // next address.
        if (value && std::abs(*value) <= std::numeric_limits<float>::max())
            return VolumeControl{address, Measures::clamp(double(*value))};
    }
    return std::nullopt;
}

AudioState AudioHardware::readState(const std::vector<OutputDevice>& outputs) const
{
    AudioState state;
    state.outputs = outputs;
    const auto current = defaultOutput();
    // Read before the early return, so switching can be offered even when there is no current
    // output.
    state.canSwitch = settable(systemObject, address::defaultOutputDevice);
    if (!current)
        return state;
    state.current = *current;
    if (const auto control = volumeControl(*current)) {
        state.volume = control->value;
        state.adjustable = settable(*current, control->address);
    }
    if (const auto mute = read<quint32>(*current, address::mute)) {
        state.muted = *mute != 0;
        state.muteAdjustable = settable(*current, address::mute);
    }
    return state;
}

// An absent default output compares unequal to any id, so an unreadable default throws as well.
void AudioHardware::confirmCurrent(ObjectID device) const
{
    if (device == unknownObject || defaultOutput() != device)
        throw VeskError(outputChanged);
}

void AudioHardware::setVolume(double fraction, quint32 device) const
{
    confirmCurrent(device);
    // A fraction that isn't finite skips the lookup and ends in the same error as a device without
    // a volume control.
    const auto control = std::isfinite(fraction) ? volumeControl(device) : std::nullopt;
    if (!control || !settable(device, control->address))
        throw VeskError(noVolume);
    write(device, control->address, float(Measures::clamp(fraction)));
}

void AudioHardware::setMute(bool muted, quint32 device) const
{
    confirmCurrent(device);
    if (!settable(device, address::mute))
        throw VeskError(noMute);
    write(device, address::mute, quint32(muted ? 1 : 0));
}

void AudioHardware::select(quint32 device) const
{
    // The list is read afresh, so a device that has disappeared since it was shown, or that
    // outputs() leaves out, is refused.
    const auto listed = outputs();
    if (std::none_of(listed.begin(), listed.end(), [&](const OutputDevice& d) { return d.id == device; }))
        throw VeskError(notSelectable);
    if (!settable(systemObject, address::defaultOutputDevice))
        throw VeskError(notSelectable);
    write(systemObject, address::defaultOutputDevice, quint32(device));
}

void AudioHardware::observeDefaultOutput(Listener listener)
{
    m_objects.addPropertyListener(systemObject, address::defaultOutputDevice, makeListenerBlock(std::move(listener)));
}

void AudioHardware::observeOutput(quint32 device, bool enabled, Listener listener)
{
    // The lock is held across both removal and adding, so two calls can't interleave and leave
    // blocks that the map doesn't know.
    std::lock_guard lock(m_mutex);
    // Every block kept for the device goes, also on enabling again (so none is left behind) and
    // when the device no longer reports the property (it may be gone).
    for (auto it = m_blocks.lower_bound({device, PropertyAddress{0, 0, 0}});
         it != m_blocks.end() && it->first.first == device;) {
        m_objects.removePropertyListener(device, it->first.second, it->second);
        it = m_blocks.erase(it);
    }
    if (!enabled)
        return;
    for (const PropertyAddress& address : {address::virtualMainVolume, address::volumeScalar, address::mute}) {
        if (!m_objects.hasProperty(device, address))
            continue;
        // Each address gets a block of its own, and it is stored only if registration succeeded,
        // so the map lists just what can be removed later.
        ListenerBlock block = makeListenerBlock(listener);
        if (m_objects.addPropertyListener(device, address, block) == status::ok)
            m_blocks[{device, address}] = std::move(block);
    }
}

} // namespace vesk
