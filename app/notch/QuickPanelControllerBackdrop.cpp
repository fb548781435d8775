#include "app/notch/QuickPanelController.h"

#include "app/notch/QuickPanelWindow.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "shared/Json.h"
#include "shared/Observed.h"
#include "shared/design/ViewEnvironment.h"

#include <QDir>
#include <QStandardPaths>

namespace vesk {

namespace {

// The blurred picture kept from an earlier choice, when it reads.
std::optional<QImage> storedPicture()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (folder.isEmpty())
        return std::nullopt;
    QImage image(QDir(folder).filePath(QStringLiteral("Tallowmere/notch-picture.jpg")));
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace

void QuickPanelController::loadBackdrop()
{
    m_backdrop = backdrops::backdropFrom(m_defaults.text(backdrops::backdropKey));
    m_backdropTint = backdrops::tintFrom(m_defaults.text(backdrops::tintKey));
    m_backdropPicture = storedPicture();
}

void QuickPanelController::setBackdrop(NotchBackdrop backdrop)
{
    // No picture can be chosen from here yet, so picture stays unselected until one is stored.
    if (backdrop == NotchBackdrop::picture && !m_backdropPicture)
        return;
    if (assignObserved(this, m_backdrop, backdrop, &QuickPanelController::backdropChanged))
        applyPanelAppearance();
    m_defaults.setText(backdrops::backdropKey, rawText(backdrop));
}

void QuickPanelController::setBackdropTint(NotchTint tint)
{
    assignObserved(this, m_backdropTint, tint, &QuickPanelController::backdropChanged);
    m_defaults.setText(backdrops::tintKey, rawText(tint));
    if (m_backdrop != NotchBackdrop::tint)
        setBackdrop(NotchBackdrop::tint);
}

void QuickPanelController::applyPanelAppearance()
{
    if (!m_window)
        return;
    // Light ink cannot stand on a coloured or see-through backdrop, so those are always dark.
    const VeskAppearance appearance = m_backdrop != NotchBackdrop::black ? VeskAppearance::dark : panelAppearance();
    applyVeskAppearance(*m_window, appearance);
    ViewEnvironment::install(*m_window, m_desktopAppearance).setFinish(finish());
}

} // namespace vesk
