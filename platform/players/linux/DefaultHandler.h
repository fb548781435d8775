#pragma once

#include <QString>
#include <QStringList>

namespace platform::players {

// The desktop entry (without ".desktop") of the application GIO names as the default handler of
// the first of `types` that has one; empty when none has.
QString defaultHandlerEntry(const QStringList& types);

} // namespace platform::players
