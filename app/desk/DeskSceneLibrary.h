#pragma once

#include "shared/NotchPresets.h"

#include <QObject>
#include <QPointer>
#include <QString>

namespace vesk {

class DesktopMusicController;
class QuickPanelController;
class VeskModel;

// The desks remembered per notch layout. None are remembered yet: it keeps the model and the desktop
// player it was installed with and announces switches between layouts. Owned by the notch panel
// controller. Main thread only.
class DeskSceneLibrary final : public QObject {
    Q_OBJECT

public:
    explicit DeskSceneLibrary(QObject* parent = nullptr);

    // Keeps the model and the player weakly; every call stores them again. Nothing of the panel is
    // used yet.
    void install(QuickPanelController& panel, VeskModel& model, DesktopMusicController& player);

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
    QPointer<VeskModel> m_model;
    QPointer<DesktopMusicController> m_player;
};

} // namespace vesk
