#include "app/mydesk/DeskLibraryView.h"

namespace vesk {

DeskLibraryView::DeskLibraryView(VeskModel&, QuickPanelController&, DesktopMusicController&, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("desk-library"));
}

} // namespace vesk
