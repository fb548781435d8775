#pragma once

#include "platform/audio/AudioObjects.h"
#include "platform/audio/ProcessTaps.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <mutex>

namespace platform::audio {

// The audio module, loaded on the first call (from any thread) and kept for the run, with the objects
// it made: the sound server's objects alone, or those and the spectrum's taps on one connection.
// Without the module both are null and the first call says why in the log.
class ModuleAudio {
public:
    enum class Parts { objects, objectsAndTaps };
    explicit ModuleAudio(Parts parts, QByteArray fileName = {});
    ~ModuleAudio();

    AudioObjects* objects();
    ProcessTaps* taps();
    // The taps once loaded, without loading or waiting.
    ProcessTaps* loadedTaps() const;

private:
    void load();

    Parts m_parts;
    QByteArray m_fileName;
    std::once_flag m_once;
    std::atomic<bool> m_loaded = false;
    std::unique_ptr<AudioObjects> m_objects;
    std::unique_ptr<ProcessTaps> m_taps;
};

} // namespace platform::audio
