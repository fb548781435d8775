#pragma once

#include <QString>
#include <QStringList>

namespace platform::players {

// The desktop entry (without ".desktop") of the application GIO names as the default handler of
// the first of `types` that has one; empty when none has. Answers are kept until GIO reports a change
// to the applications or their defaults.
QString defaultHandlerEntry(const QStringList& types);

} // namespace platform::players
