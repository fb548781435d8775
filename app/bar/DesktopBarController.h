#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

namespace vesk {

class QuickPanelController;
class VeskModel;

// The Desktop Bar's controller. There is no bar yet: it only keeps the model it was installed with.
// Owned by the notch panel controller. Main thread only.
class DesktopBarController final : public QObject {
    Q_OBJECT

public:
    explicit DesktopBarController(QObject* parent = nullptr);

    // Called at the start of every save of the bar's settings by the user; there are no settings
    // to save yet, so it is never called.
    std::function<void()> onUserEdit;

    // Binds the model weakly unless one is already bound; nothing of the panel is used yet.
    void install(VeskModel& model, QuickPanelController& quickPanel);

    VeskModel* model() const;

private:
    QPointer<VeskModel> m_model;
};

} // namespace vesk
