#include "app/mydesk/MyDeskView.h"

namespace vesk {

MyDeskView::MyDeskView(VeskModel&, QuickPanelController&, DesktopMusicController&, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("my-desk"));
}

} // namespace vesk
