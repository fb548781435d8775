// GLib's headers name struct members `signals`, which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include "platform/workspace/linux/ApplicationChanges.h"

#include <atomic>

namespace platform::workspace {

namespace {

std::atomic<quint64> changes{0};

void countChange(GAppInfoMonitor*, gpointer)
{
    changes.fetch_add(1, std::memory_order_relaxed);
}

} // namespace

quint64 applicationChanges()
{
    // The monitor reports in the main context of the thread that first asked; it lives as long as
    // the process.
    [[maybe_unused]] static const gulong watch =
        g_signal_connect(g_app_info_monitor_get(), "changed", G_CALLBACK(countChange), nullptr);
    return changes.load(std::memory_order_relaxed);
}

} // namespace platform::workspace
