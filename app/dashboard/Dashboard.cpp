#include "app/dashboard/Dashboard.h"

#include "app/dashboard/FolderChooser.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"

namespace vesk {

Dashboard::Dashboard(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController& desktopMusic,
    QWidget* parent)
    : QWidget(parent), m_model(&model), m_quickPanel(&quickPanel), m_desktopMusic(&desktopMusic)
{
    setObjectName(QStringLiteral("dashboard-root"));
    new FolderChooser(model, this);
}

} // namespace vesk
