#pragma once

#include <QObject>
#include <QPointer>

namespace vesk {

class QuickPanelController;
class VeskModel;

// The media keys for volume, mute and brightness, shown in the notch. One per program, made by its
// composition root. Main thread only.
class NotchControls final : public QObject {
    Q_OBJECT

public:
    static inline const QString enabledKey = QStringLiteral("vesk-notch-controls");

    explicit NotchControls(QObject* parent = nullptr);

    // Binds the model and the panel weakly unless a panel is already bound.
    void install(VeskModel& model, QuickPanelController& panel);

    VeskModel* model() const;
    QuickPanelController* panel() const;

private:
    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_panel;
};

} // namespace vesk
