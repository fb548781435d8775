#include "app/desk/SmartLayoutsView.h"

namespace vesk {

SmartLayoutsView::SmartLayoutsView(VeskModel&, QuickPanelController&, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("smart-layouts"));
}

} // namespace vesk
