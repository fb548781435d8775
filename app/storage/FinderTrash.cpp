/*
 * Runs the ownership check and the emptying as jobs on the serial worker, which hands each job's
 * result to the caller's completion; no value means success. Each job holds its own copy of the
 * trash handle, so it never reads this object's member from the worker.
 */
#include "app/storage/FinderTrash.h"

namespace vesk {

FinderTrash::FinderTrash(platform::executor::Executor& base, platform::files::HomeTrash trash)
    : m_actor(base), m_trash(std::move(trash))
{}

void FinderTrash::authorize(bool, Completion done)
{
    m_actor.run(
        [trash = m_trash](std::stop_token) -> std::optional<VeskError> {
            if (!trash.isOurs())
                return VeskError(refusal);
            return std::nullopt;
        },
        std::move(done));
}

void FinderTrash::empty(Completion done)
{
    m_actor.run(
        [trash = m_trash](std::stop_token) -> std::optional<VeskError> {
            // Checked again here, since the folder may have changed after `authorize` ran.
            if (!trash.isOurs())
                return VeskError(refusal);
            if (const int failure = trash.empty(); failure != 0)
                return FinderTrash::failure(failure);
            return std::nullopt;
        },
        std::move(done));
}

VeskError FinderTrash::failure(int error)
{
    // The system's own words: a bare number tells a user nothing.
    QString reason = qt_error_string(error);
    if (reason.isEmpty())
        reason = QStringLiteral("error %1").arg(error);
    return VeskError(QStringLiteral("The Trash could not be emptied: %1.").arg(reason));
}

} // namespace vesk
