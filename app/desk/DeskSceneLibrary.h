#pragma once

#include "shared/NotchPresets.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskModel;

// The desks remembered per notch layout. Owned by the notch panel controller. Main thread only.
class DeskSceneLibrary final : public QObject {
    Q_OBJECT

public:
    explicit DeskSceneLibrary(QObject* parent = nullptr);

    // Keeps the three weakly; every call stores them again.
    void install(QuickPanelController& panel, VeskModel& model, DesktopMusicController& player);

    QuickPanelController* panel() const;
    VeskModel* model() const;
    DesktopMusicController* player() const;

    // Called by the notch layouts' one update path with the presets before and after a change.
    // No desks are remembered yet, so nothing is stored or applied: between two different
    // selections ("manual" standing for none) it only announces `switching`.
    void switchScene(const NotchPresets& from, const NotchPresets& to);
    // Forgets the desk remembered for a layout id; none is remembered yet.
    void remove(const QString& id);

signals:
    // A desk switch from one selected layout to another, before the new desk would be applied.
    void switching(const NotchPresets& from, const NotchPresets& to);

private:
    QPointer<QuickPanelController> m_panel;
    QPointer<VeskModel> m_model;
    QPointer<DesktopMusicController> m_player;
};

} // namespace vesk
