/*
 * Latches the end before emitting it, so a slot that asks finds the process ended.
 */
#include "platform/workspace/ProcessEnd.h"

namespace platform::workspace {

ProcessEnd::ProcessEnd(std::int64_t pid, QObject* parent) : QObject(parent), m_pid(pid) {}

void ProcessEnd::finish()
{
    if (m_ended)
        return;
    m_ended = true;
    emit ended(m_pid);
}

} // namespace platform::workspace
