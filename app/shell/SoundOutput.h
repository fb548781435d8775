#pragma once

#include "app/shell/AudioPreset.h"
#include "app/shell/VolumeRequest.h"
#include "app/shell/readings/AudioHardware.h"
#include "app/shell/readings/AudioState.h"
#include "platform/audio/AudioObjects.h"
#include "platform/clock/Clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

// The central model's sound output: the state of the default output kept in step with the
// hardware, the single coalescing volume writer, mute, output selection and the presets kept per
// output uid. Main thread only.
class SoundOutput final : public QObject {
    Q_OBJECT

public:
    static inline const QString presetsKey = QStringLiteral("output-presets");
    static constexpr double volumeWritePause = 0.032;

    SoundOutput(platform::clock::Clock& clock, platform::executor::Executor& executor,
        platform::defaults::Defaults& defaults, AudioHardware& hardware, QObject* parent = nullptr);
    ~SoundOutput() override;

    const AudioState& audio() const { return m_audio; }
    const std::optional<QString>& audioNotice() const { return m_audioNotice; }
    const std::optional<VolumeRequest>& volumePreview() const { return m_volumePreview; }
    const std::map<QString, AudioPreset>& presets() const { return m_presets; }
    bool hasPreset() const;
    // The level to show: the preview while it is for the current output, else the hardware's.
    std::optional<double> displayVolume() const;
    // A volume write is queued or in flight.
    bool writing() const { return m_volumeWriter; }

    // Follows the hardware from now on. A volume or mute notice that carries its new value for the
    // shown output is taken as it stands, without asking the hardware again.
    void startObserving();
    // Reads the state; `reloadDevices` lists the outputs again first.
    void read(bool reloadDevices);
    void setVolume(double fraction);
    void toggleMute();
    void selectOutput(quint32 device);
    void savePreset();
    void recallPreset();

signals:
    // The state went from `previous` to `current`, which `audio()` now gives.
    void audioChanged(const AudioState& previous, const AudioState& current);
    void audioNoticeChanged();
    void volumePreviewChanged();
    void presetsChanged();
    // What the sound widgets show may have changed: the shown device, level or mute, or a write
    // settled.
    void widgetsStale();
    // A new level was asked for; a widget reload waiting for the old one is no longer wanted.
    void volumeRequested();

private:
    void setAudioNotice(std::optional<QString> notice);
    void setVolumePreview(std::optional<VolumeRequest> preview);
    void writePendingVolume();
    void finishVolumeWriter();
    // Takes a state read or reported, announcing what changed.
    void take(AudioState state);
    // A change notice of an output device, with the values it carried (empty where none).
    struct Notice {
        platform::audio::PropertyAddress address;
        std::optional<platform::audio::PropertyData> value;
    };
    void noticed(quint32 device, const std::vector<Notice>& notices);
    AudioHardware::Listener deviceListener(quint32 device);
    void followOutput(const std::optional<quint32>& current);
    // Runs a hardware call, keeping its refusal as the notice, then reads the outcome.
    void apply(const std::function<void()>& call);

    platform::clock::Clock& m_clock;
    platform::executor::Executor& m_executor;
    platform::defaults::Defaults& m_defaults;
    AudioHardware& m_hardware;

    AudioState m_audio;
    std::optional<QString> m_audioNotice;
    std::optional<VolumeRequest> m_volumePreview;
    std::map<QString, AudioPreset> m_presets;

    std::vector<OutputDevice> m_deviceList;
    std::optional<VolumeRequest> m_pendingVolume;
    bool m_volumeWriter = false;
    platform::clock::Handle m_volumePause;
    bool m_observing = false;
    std::optional<quint32> m_observedOutput;
};

} // namespace vesk
