#pragma once

#include "app/panel/AgendaEvent.h"
#include "app/services/reminders/ReminderItem.h"
#include "shared/CalendarContext.h"
#include "shared/InstrumentReading.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace platform::calendar {
class ReminderStore;
}
namespace platform::clock {
class Clock;
}
namespace platform::executor {
class Executor;
}
namespace platform::workspace {
class Workspace;
}

namespace vesk {

class RemindersLink;

// The user's incomplete reminders due by the end of today, with tick-off, read from the desktop's
// task lists. Unforced reads come at most once every 30 seconds and never for a user who has not
// connected yet; a change of the store, an access request, a failed tick-off and the user's own
// refresh read at once. A read that fails keeps what was shown. The store is first asked at the
// first refresh, so the service starts waiting for consent and nothing loads at start-up. Main
// thread only.
class RemindersService final : public QObject {
    Q_OBJECT

public:
    static constexpr double refreshInterval = 30;
    // The desktop's task applications, the first installed one opened.
    static inline const std::array<QString, 3> taskApplications{QStringLiteral("org.gnome.Todo.desktop"),
        QStringLiteral("org.gnome.Evolution.desktop"), QStringLiteral("org.kde.korganizer.desktop")};

    // Without a store the access stays unavailable; without a workspace no application opens.
    RemindersService(platform::clock::Clock& clock, platform::executor::Executor& executor,
        platform::calendar::ReminderStore* store, platform::workspace::Workspace* workspace,
        std::function<CalendarContext()> calendar = &CalendarContext::current, QObject* parent = nullptr);
    ~RemindersService() override;

    AgendaAccess access() const { return m_access; }
    const std::vector<ReminderItem>& items() const { return m_items; }
    bool busy() const { return m_busy; }
    const std::optional<QString>& message() const { return m_message; }

    InstrumentReading reading() const;

    // Asks for access, then reads; nothing while a request is pending.
    void requestAccess();
    // A throttled refresh, unless the user has not connected yet and the store still says so.
    void refreshIfNeeded();
    // Starts a read: unforced, not while one runs nor within 30 seconds of the last one's start;
    // forced, superseding the one that runs.
    void refresh(bool force);
    // Removes the item at once and marks it done in the store; a failed save sets the message and
    // reads the list back.
    void complete(const ReminderItem& item);
    // Opens the desktop's task application, when one is installed.
    void openApp();
    // The task application `openApp` opens; none when none is installed.
    std::optional<QString> taskApplication() const;

signals:
    void accessChanged();
    void itemsChanged();
    void busyChanged();
    void messageChanged();

private:
    // Asks the store, off the main thread, whether access has become full, and then reads.
    void checkConsent();

    platform::clock::Clock& m_clock;
    platform::workspace::Workspace* m_workspace;
    std::shared_ptr<RemindersLink> m_link;
    AgendaAccess m_access = AgendaAccess::needsConsent;
    std::vector<ReminderItem> m_items;
    bool m_busy = false;
    std::optional<QString> m_message;
    std::optional<Date> m_lastRefresh;      // none: never
    std::optional<std::stop_source> m_task; // the read in flight
    std::uint64_t m_generation = 0;         // of the read in flight; an older one's answer is dropped
    bool m_checkingConsent = false;
    std::stop_source m_lifetime;
};

} // namespace vesk
