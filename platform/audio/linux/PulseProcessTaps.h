#pragma once

#include "platform/audio/ProcessTaps.h"
#include "platform/audio/linux/PulseConnection.h"

#include <memory>

namespace platform::audio {

// Process taps on the sound server. The process object is the live process itself. A tap is a
// record stream of mono 32-bit floats at the rate of the sink the player plays to, bound to the
// player's sink input (pa_stream_set_monitor_stream), so the player is heard without being muted
// or changed. The sink input is the first, by index, of the process, else of one of its child
// processes, else one whose program (binary or application name) is one of the tap's program
// names. The tap binds again when that input goes, moves or first appears. While the process has
// no stream, or its stream is corked, the IO block is fed silence every 0.05 s.
//
// IO blocks run on the Pulse thread. A process object asked for before the connection is ready
// waits for it a few seconds.
class PulseProcessTaps final : public ProcessTaps {
public:
    explicit PulseProcessTaps(std::shared_ptr<PulseConnection> connection);
    ~PulseProcessTaps() override;

    Status processObject(qint32 pid, ObjectID& process) override;
    Status createTap(const TapDescription& description, ObjectID& tap) override;
    Status tapFormat(ObjectID tap, TapFormat& format) override;
    Status createIOBlock(ObjectID tap, TapIOBlock block, ObjectID& ioProc) override;
    Status start(ObjectID tap, ObjectID ioProc) override;
    Status stop(ObjectID tap, ObjectID ioProc) override;
    Status destroyIOBlock(ObjectID tap, ObjectID ioProc) override;
    Status destroyTap(ObjectID tap) override;
    bool hearsProcess(ObjectID tap) const override;

    struct Shared; // the taps, under the loop lock; kept alive by pending server requests

private:
    std::shared_ptr<PulseConnection> m_connection;
    std::shared_ptr<Shared> m_shared;
    int m_observer = 0;
};

} // namespace platform::audio
