// The central model's side of sound output: the state kept in step with the hardware, the single
// coalescing volume writer, mute, output selection and presets per output uid.
#include "app/shell/VeskModel.h"

#include "app/shell/readings/AudioHardware.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "shared/Measures.h"
#include "shared/Observed.h"

#include <QTimer>

#include <cmath>

namespace vesk {

void VeskModel::startObservingAudioOutput()
{
    if (m_observingAudioOutput)
        return;
    // Set before the read below, because `readAudio` attaches the listener to the current output
    // only while this is true.
    m_observingAudioOutput = true;
    if (!m_audioListener) {
        QPointer<VeskModel> self(this);
        m_audioListener = [self](quint32, const platform::audio::PropertyAddress*) {
            // Never read inside the hardware's callback: hop through the event loop.
            if (self)
                QTimer::singleShot(0, self.data(), [self] {
                    if (self)
                        self->readAudio(false);
                });
        };
    }
    m_audioHardware.observeDefaultOutput(m_audioListener);
    readAudio(true);
}

// Brings `m_audio` in step with the hardware. The device list is reused between calls unless a
// reload is asked for or it is empty.
void VeskModel::readAudio(bool reloadDevices)
{
    if (reloadDevices || m_deviceList.empty())
        m_deviceList = m_audioHardware.outputs();
    AudioState state = m_audioHardware.readState(m_deviceList);
    // The current output is missing from the cached list, as when a device has just been
    // connected, so the list is reloaded once and the state read again.
    if (state.current && !state.device()) {
        m_deviceList = m_audioHardware.outputs();
        state = m_audioHardware.readState(m_deviceList);
    }

    // Compared before `m_audio` is overwritten. Other differences still raise the signal but do
    // not schedule a widget reload.
    const bool shownChanged = state.current != m_audio.current || state.volume != m_audio.volume
        || state.muted != m_audio.muted;
    if (!(state == m_audio)) {
        const AudioState old = m_audio;
        assignObserved(this, m_audio, state, &VeskModel::audioChanged);
        if (onAudioChange)
            onAudioChange(old, m_audio);
    }
    if (m_observingAudioOutput)
        followOutput(m_audio.current);
    if (shownChanged)
        scheduleAudioWidgetReload();
}

// Keeps the listener on one output at a time, removing it from the old one before adding it to the
// new. With no current output it is only removed.
void VeskModel::followOutput(const std::optional<quint32>& current)
{
    if (m_observedOutput) {
        if (current == m_observedOutput)
            return;
        m_audioHardware.observeOutput(*m_observedOutput, false, m_audioListener);
        m_observedOutput = current;
        if (current)
            m_audioHardware.observeOutput(*current, true, m_audioListener);
    } else if (current) {
        m_observedOutput = current;
        m_audioHardware.observeOutput(*current, true, m_audioListener);
    }
}

// Shows the requested value at once as a preview and leaves the hardware write to the single
// writer.
void VeskModel::setVolume(double fraction)
{
    if (!m_audio.current)
        return;
    if (!std::isfinite(fraction) || !m_audio.adjustable)
        return;
    const VolumeRequest request{*m_audio.current, Measures::clamp(fraction)};
    if (m_volumePreview == request)
        return;
    setVolumePreview(request);
    // There is one slot, so a newer request replaces the waiting one: if 0.2, 0.3 and 0.4 arrive
    // during a write, only 0.4 is written next.
    m_pendingVolume = request;
    // `finishVolumeWriter` schedules the reload again once the requests have stopped.
    m_audioWidgetReload.cancel();
    if (!m_volumeWriter) {
        // The writer starts on the next turn of the event loop, so a burst made in one turn
        // writes only its newest value.
        m_volumeWriter = true;
        QTimer::singleShot(0, this, &VeskModel::writePendingVolume);
    }
}

// One link of the writer's chain: write, pause, look again. Only one write is under way at a time,
// and the chain ends when a pause passes without a new request.
void VeskModel::writePendingVolume()
{
    if (!m_pendingVolume) {
        finishVolumeWriter();
        return;
    }
    const VolumeRequest request = *m_pendingVolume;
    // Emptied before the write starts, so a request made during it is kept for the next link.
    m_pendingVolume.reset();

    AudioHardware* hardware = &m_audioHardware;
    QPointer<VeskModel> self(this);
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
            // A successful write passes no message, which clears the notice of an earlier failure.
            self->setAudioNotice(std::move(failure));
            self->m_volumePause = self->m_clock.after(volumeWritePause, [self] {
                if (self)
                    self->writePendingVolume();
            });
        });
}

void VeskModel::finishVolumeWriter()
{
    m_volumeWriter = false;
    // With the preview gone `displayVolume` falls back to the measured volume, which the read
    // below brings up to date.
    setVolumePreview(std::nullopt);
    readAudio(false);
    scheduleAudioWidgetReload();
}

void VeskModel::toggleMute()
{
    // An empty `muted` means there is no mute state to invert.
    if (!m_audio.current || !m_audio.muted)
        return;
    try {
        m_audioHardware.setMute(!*m_audio.muted, *m_audio.current);
        setAudioNotice(std::nullopt);
    } catch (const VeskError& error) {
        setAudioNotice(error.message());
    }
    // Read after success and failure alike, so the state shown follows the hardware and not the
    // request.
    readAudio(false);
    scheduleAudioWidgetReload();
}

void VeskModel::selectOutput(quint32 device)
{
    // The waiting request names a device chosen earlier, so it is dropped before the switch. A
    // writer still running finds the slot empty and finishes.
    m_pendingVolume.reset();
    setVolumePreview(std::nullopt);
    try {
        m_audioHardware.select(device);
        setAudioNotice(std::nullopt);
    } catch (const VeskError& error) {
        setAudioNotice(error.message());
    }
    readAudio(false);
    scheduleAudioWidgetReload();
}

void VeskModel::savePreset()
{
    const auto device = m_audio.device();
    if (!device || !m_audio.volume)
        return;
    auto presets = m_presets;
    // Presets are kept by the device's uid, and saving again for the same output replaces its
    // earlier preset.
    presets.insert_or_assign(device->uid, AudioPreset{*m_audio.volume, m_audio.muted});
    assignObserved<Announce::always>(this, m_presets, std::move(presets), &VeskModel::presetsChanged);
    QByteArray data;
    try {
        data = encode(m_presets);
    } catch (const VeskError&) {
        return;
    }
    m_defaults.setData(presetsKey, data);
    setAudioNotice(QStringLiteral("Preset saved for ") + device->name + QStringLiteral("."));
}

void VeskModel::recallPreset()
{
    const auto device = m_audio.device();
    if (!device)
        return;
    const auto found = m_presets.find(device->uid);
    if (found == m_presets.end())
        return;
    const AudioPreset preset = found->second;
    // Takes the same path as a slider move, including its checks: on an output without adjustable
    // volume this does nothing, yet the mute state below can still be applied.
    setVolume(preset.volume);
    // Asks whether a mute state was saved, not whether it was on; a saved false unmutes the
    // output.
    if (preset.muted && m_audio.muteAdjustable) {
        try {
            m_audioHardware.setMute(*preset.muted, device->id);
            setAudioNotice(std::nullopt);
        } catch (const VeskError& error) {
            setAudioNotice(error.message());
        }
        readAudio(false);
        scheduleAudioWidgetReload();
    }
}

bool VeskModel::hasPreset() const
{
    const auto device = m_audio.device();
    return device && m_presets.contains(device->uid);
}

std::optional<double> VeskModel::displayVolume() const
{
    // A preview counts only for the output it was made for; after a change of output the measured
    // volume is shown.
    if (m_volumePreview && m_volumePreview->device == m_audio.current)
        return m_volumePreview->fraction;
    return m_audio.volume;
}

} // namespace vesk
