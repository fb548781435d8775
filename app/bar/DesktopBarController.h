#pragma once

#include <QObject>
#include <QPointer>

namespace vesk {

class QuickPanelController;
class VeskModel;

// The Desktop Bar along a screen edge. Owned by the notch panel controller. Main thread only.
class DesktopBarController final : public QObject {
    Q_OBJECT

public:
    explicit DesktopBarController(QObject* parent = nullptr);

    // Binds the model and the panel weakly unless a model is already bound.
    void install(VeskModel& model, QuickPanelController& quickPanel);

    VeskModel* model() const;
    QuickPanelController* quickPanel() const;

private:
    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_quickPanel;
};

} // namespace vesk
