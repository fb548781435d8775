#pragma once

#include <QDBusConnection>
#include <QUrl>

#include <functional>

namespace platform::workspace {

// Asks the file manager on `bus` to show `url` selected; `answered` gets whether it agreed, on the
// main thread.
void showItems(const QDBusConnection& bus, const QUrl& url, std::function<void(bool)> answered);

} // namespace platform::workspace
