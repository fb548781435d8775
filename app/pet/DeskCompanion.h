#pragma once

#include "app/focus/FocusProgress.h"
#include "platform/screens/Screen.h"
#include "shared/FocusSession.h"
#include "shared/Geometry.h"
#include "shared/VeskFinish.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

namespace vesk {

// The desk pet. There is no pet yet: it starts off, has no stage, and what it is told changes
// nothing it shows; switching it on is kept for this run only. Main thread only.
class DeskCompanion final : public QObject {
    Q_OBJECT

public:
    // There is no pet to show yet: the controls that switch it on stay disabled.
    static constexpr bool available = false;

    explicit DeskCompanion(QObject* parent = nullptr) : QObject(parent) {}

    // Called when the user changes the pet's settings; never called yet.
    std::function<void()> onUserEdit;
    // Called when the pet needs a fresh player reading; never called yet.
    std::function<void()> refreshPlayback;

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled)
    {
        if (enabled == m_enabled)
            return;
        m_enabled = enabled;
        emit enabledChanged();
    }

    void updateFocus(const std::optional<FocusSession>&) {}
    void updateFocusPhase(const std::optional<FocusProgress>&) {}
    // The bundle identifier of the player that plays, none while nothing plays.
    void setPlayingSource(const std::optional<QString>& source) { m_playingSource = source; }
    const std::optional<QString>& playingSource() const { return m_playingSource; }
    void updateAnchor(const std::optional<platform::screens::Screen>&, const std::optional<Rect>&, bool, VeskFinish) {}

signals:
    void enabledChanged();

private:
    bool m_enabled = false;
    std::optional<QString> m_playingSource;
};

} // namespace vesk
