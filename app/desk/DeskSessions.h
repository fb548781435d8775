#pragma once

#include "app/desk/DeskSessionRecipe.h"
#include "platform/clock/Clock.h"
#include "shared/FocusSession.h"

#include <QObject>
#include <QString>

#include <map>
#include <optional>

namespace platform::defaults {
class Defaults;
}
namespace platform::power {
class PowerAssertions;
}

namespace vesk {

// Desk sessions: the stored recipe of each notch layout, the hold against idle suspend that a
// running keep-awake session has, and the one problem message of desk sessions. Main thread only.
class DeskSessions final : public QObject {
    Q_OBJECT

public:
    static inline const QString key = QStringLiteral("vesk-desk-session-recipes");
    static inline const QString holdName = QStringLiteral("Tallowmere Desk Session");
    static inline const QString holdReason = QStringLiteral("Keep this computer awake until the desk session ends.");
    static inline const QString refusedNotice =
        QStringLiteral("The desktop couldn’t keep this computer awake. Your session timer is running.");

    struct Platform {
        platform::clock::Clock& clock;
        platform::defaults::Defaults& defaults;
        // Where holds come from; without it every keep-awake session is refused.
        platform::power::PowerAssertions* assertions = nullptr;
    };

    // Reads the stored recipes; data that does not decode, one bad recipe included, reads as none.
    explicit DeskSessions(Platform platform, QObject* parent = nullptr);
    ~DeskSessions() override;

    const std::map<QString, DeskSessionRecipe>& recipes() const { return m_recipes; }
    // The hold this object has now; absent while it has none.
    std::optional<quint32> assertion() const { return m_assertion; }
    const std::optional<QString>& notice() const { return m_notice; }
    void setNotice(const std::optional<QString>& notice);

    // The stored recipe of a layout id, else its default: 50 minutes for "music", 15 for "laptop",
    // 25 for every other id, without app launch or keep-awake.
    DeskSessionRecipe recipe(const QString& layout) const;
    // Stores a recipe of one of the durations; any other length changes nothing.
    void save(const DeskSessionRecipe& recipe, const QString& layout);
    void forget(const QString& layout);

    // Ends any hold and the notice, then takes a hold up to the end of an active keep-awake
    // session (at least 1 s), released by itself at that end.
    void applyPower(const std::optional<FocusSession>& session);

signals:
    void recipesChanged();
    void assertionChanged();
    void noticeChanged();

private:
    void persist();
    void releaseHold();

    platform::clock::Clock& m_clock;
    platform::defaults::Defaults& m_defaults;
    platform::power::PowerAssertions* m_assertions;
    std::map<QString, DeskSessionRecipe> m_recipes;
    std::optional<quint32> m_assertion;
    std::optional<QString> m_notice;
    platform::clock::Handle m_timeout;
    // The stored recipes did not decode; they are kept aside before the first store replaces them.
    bool m_unreadable = false;
};

} // namespace vesk
