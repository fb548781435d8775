#pragma once

#include <QObject>
#include <QPointer>

namespace vesk {

class QuickPanelController;
class VeskModel;

// The notch's volume, mute and brightness keys. They are not handled yet: it only keeps the panel it
// was installed on. One per program, made by its composition root. Main thread only.
class NotchControls final : public QObject {
    Q_OBJECT

public:
    explicit NotchControls(QObject* parent = nullptr);

    // Binds the panel weakly unless one is already bound; nothing of the model is used yet.
    void install(VeskModel& model, QuickPanelController& panel);

    QuickPanelController* panel() const;

private:
    QPointer<QuickPanelController> m_panel;
};

} // namespace vesk
