#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace vesk {

class QuickPanelController;
class VeskModel;

// The Desktop Bar along a screen edge. Owned by the notch panel controller. Main thread only.
class DesktopBarController final : public QObject {
    Q_OBJECT

public:
    explicit DesktopBarController(QObject* parent = nullptr);

    // Called at the start of every save of the bar's settings by the user; there are no settings
    // to save yet, so it is never called.
    std::function<void()> onUserEdit;

    // Binds the model and the panel weakly unless a model is already bound.
    void install(VeskModel& model, QuickPanelController& quickPanel);

    VeskModel* model() const;
    QuickPanelController* quickPanel() const;

private:
    QPointer<VeskModel> m_model;
    QPointer<QuickPanelController> m_quickPanel;
};

} // namespace vesk
