#pragma once

#include "app/desk/DeskSessionRecipe.h"
#include "platform/clock/Clock.h"
#include "shared/Date.h"
#include "shared/FocusSession.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>

namespace vesk {

// Desk sessions: the session recipe of each notch layout for this run, and until when a running focus
// session that asks for keep-awake wants the machine awake. The time is only recorded; no lock is
// taken.
class DeskSessions final : public QObject {
    Q_OBJECT

public:
    explicit DeskSessions(platform::clock::Clock& clock, QObject* parent = nullptr);

    // Clears the keep-awake time and the notice; then, for an active session that asks for
    // keep-awake, records the session's end (at least 1 second ahead) as that time.
    void applyPower(const std::optional<FocusSession>& session);

    // Until when the running session wants the machine awake; absent otherwise.
    std::optional<Date> keptAwakeUntil() const { return m_keptAwakeUntil; }
    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& notice);

    // The recipe set for a notch layout id, else its default: 50 minutes for "music", 15 for
    // "laptop", 25 for the rest, without app launch or keep-awake.
    DeskSessionRecipe recipe(const QString& layout) const;
    // Recipes are kept for this run only: the sessions sheet that edits and stores them comes later.
    void setRecipe(const QString& layout, const DeskSessionRecipe& recipe);
    void forget(const QString& layout);

signals:
    void noticeChanged();

private:
    platform::clock::Clock& m_clock;
    std::optional<Date> m_keptAwakeUntil;
    std::optional<QString> m_notice;
    std::map<QString, DeskSessionRecipe> m_recipes;
};

} // namespace vesk
