/*
 * Mirrors the default output's state in m_audio and carries the user's changes back to the
 * hardware. Readings arrive through read() or, from listener notices, through noticed(); both end
 * in take(), which stores the state, announces it and moves the device listener. Volume goes out
 * differently from mute and selection: setVolume() leaves a request in m_pendingVolume for
 * writePendingVolume() to work off round by round, while apply() makes the other calls at once and
 * reads the outcome. Hardware and worker callbacks hold a QPointer, so they do nothing once the
 * object is gone.
 */
#include "app/shell/SoundOutput.h"

#include "app/shell/ShellLog.h"
#include "app/shell/readings/AudioHardware.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "shared/Json.h"
#include "shared/Measures.h"
#include "shared/Observed.h"
#include "shared/VeskError.h"

#include <QPointer>

#include <cmath>
#include <utility>

namespace vesk {

SoundOutput::SoundOutput(platform::clock::Clock& clock, platform::executor::Executor& executor,
    platform::defaults::Defaults& defaults, AudioHardware& hardware, QObject* parent)
    : QObject(parent), m_clock(clock), m_executor(executor), m_defaults(defaults), m_hardware(hardware)
{
    // Data that does not decode leaves the map empty; the stored bytes stay until the next
    // savePreset() replaces them.
    if (const auto data = m_defaults.data(presetsKey)) {
        if (auto presets = decode<std::map<QString, AudioPreset>>(*data))
            m_presets = std::move(*presets);
    }
}

SoundOutput::~SoundOutput()
{
    // Stops the pause between two writes from starting another round; a level still in
    // m_pendingVolume is dropped.
    m_volumePause.cancel();
}

void SoundOutput::setAudioNotice(std::optional<QString> notice)
{
    assignObserved(this, m_audioNotice, std::move(notice), &SoundOutput::audioNoticeChanged);
}

void SoundOutput::setVolumePreview(std::optional<VolumeRequest> preview)
{
    assignObserved(this, m_volumePreview, preview, &SoundOutput::volumePreviewChanged);
}

void SoundOutput::startObserving()
{
    // A second call would register a second observer of the default output.
    if (m_observing)
        return;
    m_observing = true;
    QPointer<SoundOutput> self(this);
    // The values in the notice are not used, since a new default output needs a full read.
    // read(false) is enough even for a device just plugged in: it lists the outputs again when the
    // current one is not in the list.
    m_hardware.observeDefaultOutput(
        [self](quint32, const platform::audio::PropertyAddress*, const platform::audio::PropertyData*) {
            // Never read inside the hardware's callback: hop through the event loop.
            if (self)
                self->m_executor.post(self.data(), [self] { self->read(false); });
        });
    // Comes after m_observing is set, so that take() also attaches the listener to the current
    // output.
    read(true);
}

AudioHardware::Listener SoundOutput::deviceListener(quint32 device)
{
    QPointer<SoundOutput> self(this);
    return [self, device](quint32 count, const platform::audio::PropertyAddress* addresses,
               const platform::audio::PropertyData* values) {
        if (!self)
            return;
        // The arrays come as bare pointers and the task runs later, so their entries are copied
        // first. A missing or monostate value becomes nullopt, which makes noticed() read afresh.
        std::vector<Notice> notices;
        for (quint32 i = 0; i < count; ++i)
            notices.push_back(Notice{addresses[i],
                values && !std::holds_alternative<std::monostate>(values[i]) ? std::optional(values[i])
                                                                             : std::nullopt});
        self->m_executor.post(
            self.data(), [self, device, notices = std::move(notices)] { self->noticed(device, notices); });
    };
}

void SoundOutput::noticed(quint32 device, const std::vector<Notice>& notices)
{
    using namespace platform::audio;
    // Only a level or mute the shown output already has is taken from the notice; anything else
    // (another device, a value the notice lacks, a property that was absent) is read afresh.
    if (device != m_audio.current) {
        read(false);
        return;
    }
    // Works on a copy so that a batch counts whole or not at all: a level of 0.4 followed by an
    // entry that cannot be used is thrown away and the hardware is read instead.
    AudioState state = m_audio;
    for (const Notice& notice : notices) {
        const auto* level = notice.value ? std::get_if<float>(&*notice.value) : nullptr;
        const auto* mute = notice.value ? std::get_if<quint32>(&*notice.value) : nullptr;
        // state.volume and state.muted are tested for presence, not value, so a level of 0 or an
        // unmuted output still qualifies. A NaN or infinite level falls through to the read.
        if (notice.address == address::virtualMainVolume && level && std::isfinite(*level) && state.volume) {
            state.volume = Measures::clamp(double(*level));
        } else if (notice.address == address::mute && mute && state.muted) {
            state.muted = *mute != 0;
        } else {
            read(false);
            return;
        }
    }
    take(std::move(state));
}

void SoundOutput::read(bool reloadDevices)
{
    if (reloadDevices || m_deviceList.empty())
        m_deviceList = m_hardware.outputs();
    AudioState state = m_hardware.readState(m_deviceList);
    // The current output is missing from the cached list, so the list is stale. It is renewed
    // once, without a loop; if the output is still missing, the state is taken with device()
    // empty.
    if (state.current && !state.device()) {
        m_deviceList = m_hardware.outputs();
        state = m_hardware.readState(m_deviceList);
    }
    take(std::move(state));
}

void SoundOutput::take(AudioState state)
{
    // Must be worked out before the exchange below replaces m_audio and empties state. A
    // difference in another field still emits audioChanged, but not widgetsStale.
    const bool shownChanged =
        state.current != m_audio.current || state.volume != m_audio.volume || state.muted != m_audio.muted;
    if (!(state == m_audio)) {
        const AudioState previous = std::exchange(m_audio, std::move(state));
        emit audioChanged(previous, m_audio);
    }
    if (m_observing)
        followOutput(m_audio.current);
    if (shownChanged)
        emit widgetsStale();
}

void SoundOutput::followOutput(const std::optional<quint32>& current)
{
    // An unchanged id keeps its listener, so take() can call this after each reading without
    // registering twice. An empty id only detaches the old one.
    if (current == m_observedOutput)
        return;
    if (m_observedOutput)
        m_hardware.observeOutput(*m_observedOutput, false, {});
    m_observedOutput = current;
    if (current)
        m_hardware.observeOutput(*current, true, deviceListener(*current));
}

void SoundOutput::setVolume(double fraction)
{
    if (!m_audio.current)
        return;
    if (!std::isfinite(fraction) || !m_audio.adjustable)
        return;
    const VolumeRequest request{*m_audio.current, Measures::clamp(fraction)};
    if (m_volumePreview == request)
        return;
    setVolumePreview(request);
    // One slot, not a queue: while 0.3 is being written, requests for 0.4 and then 0.5 leave just
    // 0.5 for the next round.
    m_pendingVolume = request;
    emit volumeRequested();
    if (!m_volumeWriter) {
        // The writer starts on the next turn of the event loop, so a burst made in one turn
        // writes only its newest value.
        m_volumeWriter = true;
        m_executor.post(this, [this] { writePendingVolume(); });
    }
}

void SoundOutput::writePendingVolume()
{
    if (!m_pendingVolume) {
        finishVolumeWriter();
        return;
    }
    const VolumeRequest request = *m_pendingVolume;
    m_pendingVolume.reset();

    // The worker gets a plain pointer and never touches this object, so the hardware must outlive
    // a write still running.
    AudioHardware* hardware = &m_hardware;
    QPointer<SoundOutput> self(this);
    m_executor.run(
        [hardware, request](std::stop_token) -> std::optional<QString> {
            try {
                hardware->setVolume(request.fraction, request.device);
            } catch (const VeskError& error) {
                return error.message();
            }
            return std::nullopt;
        },
        [self](std::optional<QString> failure) {
            if (!self)
                return;
            // A write that succeeded gives nullopt, which clears the notice an earlier failure
            // left.
            self->setAudioNotice(std::move(failure));
            self->m_volumePause = self->m_clock.after(volumeWritePause, [self] {
                if (self)
                    self->writePendingVolume();
            });
        });
}

void SoundOutput::finishVolumeWriter()
{
    // Cleared first, so that a setVolume() made from a slot of the signals below starts a new
    // writer instead of counting on this one, which has ended.
    m_volumeWriter = false;
    setVolumePreview(std::nullopt);
    read(false);
    emit widgetsStale();
}

void SoundOutput::apply(const std::function<void()>& call)
{
    try {
        call();
        setAudioNotice(std::nullopt);
    } catch (const VeskError& error) {
        setAudioNotice(error.message());
    }
    // Reached after a refusal too, so m_audio shows what the hardware really has.
    read(false);
    emit widgetsStale();
}

void SoundOutput::toggleMute()
{
    if (!m_audio.current || !m_audio.muted)
        return;
    const bool muted = *m_audio.muted;
    const quint32 device = *m_audio.current;
    apply([&] { m_hardware.setMute(!muted, device); });
}

void SoundOutput::selectOutput(quint32 device)
{
    // Drops a level still waiting for the old output. A write already under way finishes, as it
    // carries its own device id.
    m_pendingVolume.reset();
    setVolumePreview(std::nullopt);
    apply([&] { m_hardware.select(device); });
}

void SoundOutput::savePreset()
{
    const auto device = m_audio.device();
    if (!device || !m_audio.volume)
        return;
    auto presets = m_presets;
    presets.insert_or_assign(device->uid, AudioPreset{*m_audio.volume, m_audio.muted});
    assignObserved<Announce::always>(this, m_presets, std::move(presets), &SoundOutput::presetsChanged);
    QByteArray data;
    try {
        // If encoding fails, the preset still works for this run but is not stored, and the notice
        // of success is skipped.
        data = encode(m_presets);
    } catch (const VeskError& error) {
        qCWarning(lcShell) << "The output presets were not saved:" << error.message();
        return;
    }
    m_defaults.setData(presetsKey, data);
    setAudioNotice(QStringLiteral("Preset saved for ") + device->name + QStringLiteral("."));
}

void SoundOutput::recallPreset()
{
    const auto device = m_audio.device();
    if (!device)
        return;
    const auto found = m_presets.find(device->uid);
    if (found == m_presets.end())
        return;
    const AudioPreset preset = found->second;
    // This only queues the level, while the mute below is set at once, so the mute reaches the
    // hardware first.
    setVolume(preset.volume);
    if (preset.muted && m_audio.muteAdjustable) {
        const bool muted = *preset.muted;
        apply([&] { m_hardware.setMute(muted, device->id); });
    }
}

bool SoundOutput::hasPreset() const
{
    const auto device = m_audio.device();
    return device && m_presets.contains(device->uid);
}

std::optional<double> SoundOutput::displayVolume() const
{
    if (m_volumePreview && m_volumePreview->device == m_audio.current)
        return m_volumePreview->fraction;
    return m_audio.volume;
}

} // namespace vesk
