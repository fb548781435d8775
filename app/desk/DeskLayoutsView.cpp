#include "app/desk/DeskLayoutsView.h"

namespace vesk {

DeskLayoutsView::DeskLayoutsView(VeskModel&, QuickPanelController&, bool, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desk-layouts"));
}

} // namespace vesk
