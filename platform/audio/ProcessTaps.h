#pragma once

#include "platform/audio/AudioTypes.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <functional>

namespace platform::audio {

// The input of one IO cycle: interleaved frames of 32-bit floats.
struct TapBuffer {
    quint32 channels = 0;
    quint32 byteSize = 0;
    const void* data = nullptr;
};

// Called once per IO cycle with the cycle's input buffers.
using TapIOBlock = std::function<void(const TapBuffer* buffers, std::size_t count)>;

namespace tapformat {
constexpr quint32 linearPCM = fourCharCode("lpcm");
constexpr quint32 isFloat = 1u << 0;
} // namespace tapformat

// The format of the samples a tap delivers.
struct TapFormat {
    quint32 formatID = 0;
    quint32 flags = 0;
    quint32 bitsPerChannel = 0;
    quint32 channelsPerFrame = 0;
    double sampleRate = 0;
};

// What a tap listens to: the mono mixdown of one process's audio, heard without muting it.
struct TapDescription {
    ObjectID process = unknownObject;
    QString name;
    // Names of the process's program (its binary or application name), for players whose audio
    // comes from a process of another id, as in a sandbox.
    QStringList programNames;
    bool mono = true;
    bool isPrivate = true;
    bool muted = false;
};

// Taps on the audio of single processes. The steps follow one another: a process object, a tap on
// it, its format, an IO block, start, stop, and the teardown of the block and the tap. Every call
// but `hearsProcess` may wait for the sound server, so none is made on the main thread or from
// inside an IO block. While the sound server is unavailable every call fails with
// status::notRunning.
//
// IO blocks run on the backend's audio thread, one cycle at a time. Once `stop` or
// `destroyIOBlock` has returned, the block is not called again. A tap of a process that plays
// nothing delivers silence.
class ProcessTaps {
public:
    virtual ~ProcessTaps() = default;

    // The process object of a running process.
    virtual Status processObject(qint32 pid, ObjectID& process) = 0;
    virtual Status createTap(const TapDescription& description, ObjectID& tap) = 0;
    virtual Status tapFormat(ObjectID tap, TapFormat& format) = 0;
    virtual Status createIOBlock(ObjectID tap, TapIOBlock block, ObjectID& ioProc) = 0;
    virtual Status start(ObjectID tap, ObjectID ioProc) = 0;
    virtual Status stop(ObjectID tap, ObjectID ioProc) = 0;
    virtual Status destroyIOBlock(ObjectID tap, ObjectID ioProc) = 0;
    virtual Status destroyTap(ObjectID tap) = 0;

    // Whether the running tap hears a stream of its process now; false while the process plays
    // nothing and for a tap that is not running. Safe from any thread, never waits for the server.
    virtual bool hearsProcess(ObjectID tap) const = 0;
};

} // namespace platform::audio
