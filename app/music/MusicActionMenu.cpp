/*
 * Draws an ellipsis button and opens a menu of song actions from it. The menu's aboutToShow signal
 * runs rebuild(), which derives the entries from the services' current source and reading. Which
 * entries exist and which are enabled is therefore settled at opening and does not follow later
 * changes while the menu stays open. A chosen entry calls back into the services.
 */
#include "app/music/MusicActionMenu.h"

#include "app/panel/PanelServices.h"
#include "shared/design/Finish.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"
#include "shared/Text.h"

#include <QMenu>
#include <QPainter>

namespace vesk {

MusicActionMenu::MusicActionMenu(PanelServices& services, QWidget* parent)
    : QToolButton(parent), m_services(&services), m_menu(std::make_unique<QMenu>())
{
    setObjectName(QStringLiteral("music-song-actions"));
    setAccessibleName(QStringLiteral("Song actions"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setFixedSize(sizeHint());
    // setMenu() takes no ownership: the menu has no parent, and m_menu deletes it.
    setMenu(m_menu.get());
    connect(m_menu.get(), &QMenu::aboutToShow, this, &MusicActionMenu::rebuild);
}

// Defined here because the header only declares QMenu, and the unique_ptr needs the full type to
// delete it.
MusicActionMenu::~MusicActionMenu() = default;

void MusicActionMenu::rebuild()
{
    // Cleared before the check, so a menu whose services are gone is empty rather than stale.
    m_menu->clear();
    if (!m_services)
        return;
    PanelServices& services = *m_services;
    const QString player = Text::literalMnemonics(services.musicTitle(services.musicSource()));
    // The album search opens the source's web store, which keeps its own name.
    const QString store = Text::literalMnemonics(Music::title(services.musicSource()));
    const NowPlaying& reading = services.playback();
    // The entries stay in the menu until the next rebuild and may outlive the services, so each
    // one checks this pointer when triggered.
    const QPointer<PanelServices> weak = m_services;
    const auto call = [weak](void (PanelServices::*operation)()) {
        return [weak, operation] {
            if (weak)
                (weak.data()->*operation)();
        };
    };
    m_menu->addAction(QStringLiteral("Open ") + player, call(&PanelServices::openMusicPlayer));
    if (reading.album)
        m_menu->addAction(QStringLiteral("Find Album in ") + store, call(&PanelServices::findMusicAlbum));
    // Without a duration, the separator and both jumps are left out, not just disabled.
    if (reading.duration) {
        m_menu->addSeparator();
        const auto seek = [weak](WidgetMusicAction action) {
            return [weak, action] {
                if (weak)
                    weak->commandMusic(action);
            };
        };
        m_menu->addAction(QStringLiteral("Back 10 Seconds"), seek(WidgetMusicAction::backTen))
            ->setEnabled(!services.musicBusy());
        m_menu->addAction(QStringLiteral("Forward 10 Seconds"), seek(WidgetMusicAction::forwardTen))
            ->setEnabled(!services.musicBusy());
    }
    m_menu->addSeparator();
    m_menu->addAction(QStringLiteral("Copy Song Link"), call(&PanelServices::copyMusicLink))
        ->setEnabled(reading.trackURL.has_value());
    m_menu->addAction(QStringLiteral("Copy Song Details"), call(&PanelServices::copyMusicDetails))
        ->setEnabled(reading.title.has_value());
    if (!reading.trackURL)
        m_menu->addAction(noLinkNote)->setEnabled(false);
}

void MusicActionMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = Symbols::side(13);
    const QRectF box(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    Symbols::draw(
        painter, QStringLiteral("ellipsis"), box, Finish::text(ViewEnvironment::of(this).scheme), QFont::DemiBold);
}

} // namespace vesk
