/*
 * Forwards each tap call to the taps of the shared audio module and answers notRunning when there
 * are none. Every call except hearsProcess() goes through taps() and so may load the module first,
 * on the calling thread.
 */
#include "platform/audio/ModuleProcessTaps.h"

namespace platform::audio {

// The holder must be made with Parts::objectsAndTaps; with the objects alone taps() is null and
// the calls fail as they do without the module.
ModuleProcessTaps::ModuleProcessTaps(std::shared_ptr<ModuleAudio> module) : m_module(std::move(module)) {}

Status ModuleProcessTaps::processObject(qint32 pid, ObjectID& process)
{
    ProcessTaps* real = m_module->taps();
    return real ? real->processObject(pid, process) : status::notRunning;
}

Status ModuleProcessTaps::createTap(const TapDescription& description, ObjectID& tap)
{
    ProcessTaps* real = m_module->taps();
    // On notRunning `tap` is left as it was, so the caller must not use it before checking the
    // status.
    return real ? real->createTap(description, tap) : status::notRunning;
}

Status ModuleProcessTaps::tapFormat(ObjectID tap, TapFormat& format)
{
    ProcessTaps* real = m_module->taps();
    return real ? real->tapFormat(tap, format) : status::notRunning;
}

Status ModuleProcessTaps::createIOBlock(ObjectID tap, TapIOBlock block, ObjectID& ioProc)
{
    ProcessTaps* real = m_module->taps();
    // The block is moved on to the real taps; when there are none it is simply destroyed with the
    // argument.
    return real ? real->createIOBlock(tap, std::move(block), ioProc) : status::notRunning;
}

Status ModuleProcessTaps::start(ObjectID tap, ObjectID ioProc)
{
    ProcessTaps* real = m_module->taps();
    return real ? real->start(tap, ioProc) : status::notRunning;
}

Status ModuleProcessTaps::stop(ObjectID tap, ObjectID ioProc)
{
    ProcessTaps* real = m_module->taps();
    return real ? real->stop(tap, ioProc) : status::notRunning;
}

Status ModuleProcessTaps::destroyIOBlock(ObjectID tap, ObjectID ioProc)
{
    ProcessTaps* real = m_module->taps();
    return real ? real->destroyIOBlock(tap, ioProc) : status::notRunning;
}

Status ModuleProcessTaps::destroyTap(ObjectID tap)
{
    ProcessTaps* real = m_module->taps();
    return real ? real->destroyTap(tap) : status::notRunning;
}

// Never loads: a running tap means the module is in.
bool ModuleProcessTaps::hearsProcess(ObjectID tap) const
{
    // Null until loading has finished, which reads as a tap that hears nothing.
    const ProcessTaps* real = m_module->loadedTaps();
    return real && real->hearsProcess(tap);
}

} // namespace platform::audio
