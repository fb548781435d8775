#pragma once

#include <QUrl>

namespace platform::workspace {

// Shows the file or folder selected in the file manager's window (the FileManager1 standard over
// the session bus); where no file manager answers, its containing folder opens. Main thread only.
void reveal(const QUrl& url);

} // namespace platform::workspace
