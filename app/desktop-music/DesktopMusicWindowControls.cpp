/*
 * Builds the player's control bar: a drag area, the action and appearance menus, a corner chooser
 * and a hide button. The bar holds no settings of its own; each control calls the controller, and
 * the layout choice also reads from it. Handlers check the controller first and do nothing when it
 * is gone.
 */
#include "app/desktop-music/DesktopMusicWindowControls.h"

#include "app/desktop-music/DesktopMusicButton.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicDragArea.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "app/music/MusicActionMenu.h"
#include "app/panel/MusicAppearanceMenu.h"
#include "app/shell/VeskModel.h"
#include "shared/Json.h"
#include "shared/design/Accessibility.h"
#include "shared/design/VeskCursor.h"

#include <QHBoxLayout>
#include <QMenu>

namespace vesk {

DesktopMusicWindowControls::DesktopMusicWindowControls(
    VeskModel& model, DesktopMusicController& controller, QWidget* parent)
    : QWidget(parent),
      m_controller(&controller),
      m_drag(new DesktopMusicDragArea),
      m_corners(vesk::windowIcon(QStringLiteral("arrow.up.and.down.and.arrow.left.and.right"))),
      m_cornerMenu(std::make_unique<QMenu>()),
      m_hide(vesk::windowIcon(QStringLiteral("xmark")))
{
    setFixedHeight(barHeight);
    hideFromAccessibility(*m_drag);
    veskCursor(*m_drag, controller.clock(), VeskCursorStyle::move);
    // The position is saved once the drag has ended, not on each move.
    m_drag->setOnEnded([controller = m_controller] {
        if (controller)
            controller->savePosition();
    });

    m_corners->setObjectName(QStringLiteral("desktop-music-move"));
    m_corners->setAccessibleName(QStringLiteral("Move Desktop Music"));
    m_corners->setToolTip(QStringLiteral("Drag the title or choose a corner"));
    // The value passed only selects the overload for the corner type; the table it returns gives
    // the menu both its entries and their order.
    for (const auto& [corner, title] : vesk_raw_names(DesktopMusicCorner{})) {
        // Each action keeps its own copy of the corner, as the loop variable is gone by the time
        // it is chosen.
        m_cornerMenu->addAction(QString::fromUtf8(title), this, [this, corner = corner] {
            if (m_controller)
                m_controller->moveToCorner(corner);
        });
    }
    connect(m_corners, &QAbstractButton::clicked, this, &DesktopMusicWindowControls::openCorners);

    m_hide->setObjectName(QStringLiteral("desktop-music-hide"));
    m_hide->setAccessibleName(QStringLiteral("Hide Desktop Music"));
    m_hide->setToolTip(QStringLiteral("Hide Desktop Music"));
    connect(m_hide, &QAbstractButton::clicked, this, [this] {
        // A failed write leaves the player on and says so in the controller's issue.
        if (m_controller && m_controller->enabled())
            m_controller->setEnabled(false);
    });

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    // The stretch of 1 gives the drag area the width that the other controls, at stretch 0, leave
    // over.
    row->addWidget(m_drag, 1);
    row->addWidget(m_actions = new MusicActionMenu(model.services()), 0, Qt::AlignVCenter);
    // The layout choice reads the controller and writes through it; a failed write keeps the old one.
    m_look = new MusicAppearanceMenu(model.services(), MusicSurface::desktop, std::nullopt,
        MusicAppearanceMenu::LayoutBinding{
            [controller = m_controller] { return controller ? controller->layout() : DesktopMusicLayout::vertical; },
            [controller = m_controller](DesktopMusicLayout layout) {
                if (controller)
                    controller->setLayout(layout);
            }},
        {}, {});
    row->addWidget(m_look, 0, Qt::AlignVCenter);
    row->addWidget(m_corners, 0, Qt::AlignVCenter);
    row->addWidget(m_hide, 0, Qt::AlignVCenter);
}

// Defined where QMenu is complete, as the unique_ptr to the corner menu has to delete it.
DesktopMusicWindowControls::~DesktopMusicWindowControls() = default;

// Opens the menu at the button's lower left as seen on screen. The popup call takes global
// coordinates, and the bar may lie in scaled content, so the button's own position would not do.
void DesktopMusicWindowControls::openCorners()
{
    m_cornerMenu->popup(DesktopMusicWindow::globalRect(*m_corners).bottomLeft());
}

} // namespace vesk
