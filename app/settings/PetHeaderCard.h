#pragma once

#include "shared/VeskFinish.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class QLabel;

namespace platform::appearance {
class DesktopAppearance;
}
namespace platform::clock {
class Clock;
}

namespace vesk {

class ControlButton;
class DeskCompanion;
class FittedLabel;
class PetPreviewStage;

// The Desk Pet tab's dark card: the stage, the pet's name, personality and character, its
// status with the on/off switch, and the trick and nap buttons. It follows the pet's signals.
class PetHeaderCard final : public QWidget {
    Q_OBJECT

public:
    PetHeaderCard(DeskCompanion& pet, VeskFinish finish, platform::clock::Clock& clock,
        platform::appearance::DesktopAppearance* appearance, QWidget* parent = nullptr);

    void setFinish(VeskFinish finish);
    PetPreviewStage& stage() const { return *m_stage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();

    QPointer<DeskCompanion> m_pet;
    VeskFinish m_finish;
    PetPreviewStage* m_stage;
    FittedLabel* m_name;
    FittedLabel* m_kind;
    FittedLabel* m_description;
    QWidget* m_dot;
    FittedLabel* m_status;
    QAbstractButton* m_toggle;
    ControlButton* m_trick;
    ControlButton* m_nap;
};

} // namespace vesk
