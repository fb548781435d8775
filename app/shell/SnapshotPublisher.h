#pragma once

#include "platform/clock/Clock.h"
#include "shared/Date.h"
#include "shared/VeskSnapshot.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace platform::widgets {
class WidgetCenter;
}

namespace vesk {

// The central model's snapshot publisher: writes the widget snapshot into the App Group container
// when what the widgets show changed (and once a minute regardless), and reloads the widgets'
// timelines, at most once a minute for ordinary changes. Main thread only.
class SnapshotPublisher final : public QObject {
    Q_OBJECT

public:
    static constexpr double servicesPublishDelay = 0.35;
    static constexpr double soundPublishDelay = 0.22;
    static constexpr double snapshotRenewal = 60;
    static constexpr double reloadInterval = 60;

    // The snapshot for a moment, or absent while there is nothing to publish yet.
    using Source = std::function<std::optional<VeskSnapshot>(Date)>;

    SnapshotPublisher(platform::clock::Clock& clock, platform::widgets::WidgetCenter& widgets,
        std::optional<QString> groupID, Source source, QObject* parent = nullptr);
    ~SnapshotPublisher() override;

    std::optional<Date> widgetSaved() const { return m_widgetSaved; }
    const std::optional<QString>& widgetIssue() const { return m_widgetIssue; }

    // `forceReload` reloads every timeline after the write; `forceWrite` writes an unchanged snapshot.
    void publish(bool forceReload, bool forceWrite);
    // A service changed: publish with a reload of every timeline after a short pause.
    void scheduleReload();
    // The sound changed: publish and reload the sound, overview and music kinds after a short pause.
    void scheduleSoundReload();
    void cancelSoundReload();
    // Renews the snapshot an earlier run left with `renew`; false when there is none.
    bool renewStored(const std::function<void(VeskSnapshot&)>& renew);
    void reloadMusic();

signals:
    void widgetSavedChanged();
    void widgetIssueChanged();

private:
    // Gives whether the issue changed, so a lasting failure is logged once.
    bool setIssue(std::optional<QString> issue);

    platform::clock::Clock& m_clock;
    platform::widgets::WidgetCenter& m_widgets;
    std::optional<QString> m_groupID;
    Source m_source;

    std::optional<Date> m_widgetSaved;
    std::optional<QString> m_widgetIssue;
    std::optional<QString> m_snapshotURL;
    std::optional<Date> m_lastReload;
    std::optional<VeskSnapshot> m_lastPublished;
    platform::clock::Handle m_reload;
    platform::clock::Handle m_soundReload;
};

} // namespace vesk
