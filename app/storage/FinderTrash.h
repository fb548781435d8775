#pragma once

#include "platform/executor/SerialExecutor.h"
#include "platform/files/HomeTrash.h"
#include "shared/VeskError.h"

#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// Empties the Trash on a serial worker of its own, so a large Trash never blocks the main thread.
// Linux asks no permission to empty it: the cleanup's confirmation is the consent, and the check
// here makes sure the home Trash is really the user's own before each empty.
class FinderTrash final {
public:
    using Completion = std::function<void(std::optional<VeskError>)>;

    static inline const QString refusal = QStringLiteral("Tallowmere can’t empty this Trash: its folder isn’t yours.");

    FinderTrash(platform::executor::Executor& base, platform::files::HomeTrash trash);

    const platform::files::HomeTrash& trash() const { return m_trash; }

    // Fails with `refusal` unless the home Trash is absent or a real folder of ours. `askUser` has
    // nothing to ask here. `done` runs on the main thread.
    void authorize(bool askUser, Completion done);
    // Checks as `authorize`, then deletes everything in the Trash folders of ours; fails with
    // `failure` of the first error number.
    void empty(Completion done);

    // "The Trash could not be emptied: " and the system's reason for the error number.
    static VeskError failure(int error);

private:
    platform::executor::SerialExecutor m_actor;
    platform::files::HomeTrash m_trash;
};

} // namespace vesk
