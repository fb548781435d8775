/*
 * Fills the widget edge to edge with a single FocusExperienceView, which the layout makes its
 * child, so Qt deletes it too.
 */
#include "app/panel/FocusDesk.h"

#include "app/focus/FocusExperienceView.h"

#include <QVBoxLayout>

namespace vesk {

FocusDesk::FocusDesk(VeskModel& model, platform::clock::Clock& clock, const DeskCompanion* pet, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new FocusExperienceView(model, clock, pet));
}

} // namespace vesk
