#pragma once

#include "platform/audio/ModuleAudio.h"
#include "platform/audio/ProcessTaps.h"

#include <memory>

namespace platform::audio {

// The spectrum's process taps from the audio module; without it every call fails with
// status::notRunning, as with no sound server.
class ModuleProcessTaps final : public ProcessTaps {
public:
    explicit ModuleProcessTaps(std::shared_ptr<ModuleAudio> module);

    Status processObject(qint32 pid, ObjectID& process) override;
    Status createTap(const TapDescription& description, ObjectID& tap) override;
    Status tapFormat(ObjectID tap, TapFormat& format) override;
    Status createIOBlock(ObjectID tap, TapIOBlock block, ObjectID& ioProc) override;
    Status start(ObjectID tap, ObjectID ioProc) override;
    Status stop(ObjectID tap, ObjectID ioProc) override;
    Status destroyIOBlock(ObjectID tap, ObjectID ioProc) override;
    Status destroyTap(ObjectID tap) override;
    bool hearsProcess(ObjectID tap) const override;

private:
    std::shared_ptr<ModuleAudio> m_module;
};

} // namespace platform::audio
