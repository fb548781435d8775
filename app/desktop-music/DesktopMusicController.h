#pragma once

#include "app/desktop-music/DesktopMusicStore.h"
#include "shared/Geometry.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace vesk {

class VeskModel;

// The desktop player's controller in either program: mirrors the store's settings and writes
// through it. Main thread only; one per program.
class DesktopMusicController final : public QObject {
    Q_OBJECT

public:
    static inline const QString saveIssue = QStringLiteral("Live Music settings couldn’t be saved.");

    explicit DesktopMusicController(DesktopMusicStore& store, QObject* parent = nullptr);

    // Binds the model once, starts following the store folder and applies what it holds.
    void install(VeskModel& model);
    VeskModel* model() const;

    bool enabled() const { return m_enabled; }
    // Writes the switch to the store; a failed write leaves `enabled` as it was and sets `issue`.
    void setEnabled(bool enabled);
    const std::optional<QString>& issue() const { return m_issue; }

    // Places the desktop player at a screen point, taking the record out of the notch; gives
    // whether it did. There is no desktop player window yet, so it never does.
    bool detach(Point) { return false; }

signals:
    void enabledChanged();
    void issueChanged();

private:
    void reloadPreferences();

    DesktopMusicStore& m_store;
    QPointer<VeskModel> m_model;
    std::unique_ptr<DesktopMusicStore::Watch> m_watch;
    bool m_enabled = false;
    std::optional<QString> m_issue;
};

} // namespace vesk
