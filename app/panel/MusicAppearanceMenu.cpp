/*
 * Shows a button, either a lone icon or an icon with a title, whose popup edits the look of one
 * music surface. Just before the popup opens, populate empties it and appends the sections in
 * order, with check marks and enabled states taken from the services at that moment. Rows that
 * change the look go through write, which reads the stored look again, alters it and hands it
 * back. Callbacks that use the services test the guarded pointer first, since the services may go
 * away while the button and its menu live on.
 */
#include "app/panel/MusicAppearanceMenu.h"

#include "app/music/MusicSpectrum.h"
#include "app/panel/MusicSourceMenu.h"
#include "app/panel/PanelServices.h"
#include "shared/design/FittedText.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"
#include "shared/Text.h"

#include <QActionGroup>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

const QString symbol = QStringLiteral("photo.on.rectangle");
// Gives the icon-only button an accessible name and a tooltip when the caller passes no title.
const QString defaultTitle = QStringLiteral("Music Appearance");

// A checkable row of an exclusive group.
QAction* choice(QMenu& menu, QActionGroup& group, const QString& text, bool checked, std::function<void()> chosen)
{
    // A menu takes a single & in its text as a mnemonic marker, so the text is converted first to
    // show the character itself.
    QAction* action = menu.addAction(Text::literalMnemonics(text));
    action->setCheckable(true);
    action->setChecked(checked);
    // The row is checked before it joins, because the group takes an already checked action as its
    // current one.
    group.addAction(action);
    // The signal comes from activating the row, not from setChecked, so building the menu runs no
    // callback. Activating the row that is already checked does run it again.
    QObject::connect(action, &QAction::triggered, &menu, std::move(chosen));
    return action;
}

} // namespace

// The last arguments are optional: without a layout binding or a placing callback the menu leaves
// out those rows, and an empty engage is skipped in write.
MusicAppearanceMenu::MusicAppearanceMenu(PanelServices& services, MusicSurface surface, std::optional<QString> title,
    std::optional<LayoutBinding> layout, std::function<void()> placeOnDesktop, std::function<void()> engage,
    QWidget* parent)
    : QToolButton(parent),
      m_services(&services),
      m_surface(surface),
      m_title(std::move(title)),
      m_layout(std::move(layout)),
      m_placeOnDesktop(std::move(placeOnDesktop)),
      m_engage(std::move(engage)),
      // A window of its own: inside the desktop player's scaled window a child menu would be clipped.
      m_menu(new QMenu)
{
    setObjectName(QStringLiteral("music-appearance-") + rawText(surface));
    setAccessibleName(m_title.value_or(defaultTitle));
    setToolTip(m_title.value_or(defaultTitle));
    setPopupMode(QToolButton::InstantPopup);
    setAutoRaise(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMenu(m_menu);
    // Rows are made in this signal, ahead of the popup being laid out, so its size fits the fresh
    // contents.
    connect(m_menu, &QMenu::aboutToShow, this, &MusicAppearanceMenu::populate);
}

MusicAppearanceMenu::~MusicAppearanceMenu()
{
    // The menu has no parent and setMenu does not take ownership, so nothing else would delete it.
    delete m_menu;
}

QSize MusicAppearanceMenu::sizeHint() const
{
    if (!m_title)
        return {24, 17};
    const FittedText text(*m_title, {11, QFont::Medium});
    // The width is icon, gap of 4 and text; paintEvent uses the same sizes, so change both
    // together. Rounding up keeps the text from being cut: a text 18.3 high gives 19, while one
    // 13.2 high gets the minimum of 17.
    return {int(std::ceil(Symbols::side(11) + 4 + text.width())), int(std::ceil(std::max(17.0, text.height())))};
}

// The base class is not called, so no style frame or arrow appears and the lower opacity is the
// sign of a press.
void MusicAppearanceMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = Finish::secondary(ViewEnvironment::of(this).scheme);
    painter.setOpacity(isDown() ? 0.72 : 1);
    if (!m_title) {
        const double side = Symbols::side(10);
        Symbols::draw(
            painter, symbol, QRectF((width() - side) / 2, (height() - side) / 2, side, side), ink, QFont::DemiBold);
        return;
    }
    const double side = Symbols::side(11);
    Symbols::draw(painter, symbol, QRectF(0, (height() - side) / 2, side, side), ink, QFont::Medium);
    FittedText(*m_title, {11, QFont::Medium})
        .draw(painter, QRectF(side + 4, 0, width() - side - 4, height()), ink, Qt::AlignLeft | Qt::AlignVCenter);
}

// The look is read at the click and after m_engage, so anything engage stores is kept and the
// fields that change leaves alone hold their latest values, not those from when the menu was
// filled.
void MusicAppearanceMenu::write(const std::function<void(MusicAppearance&)>& change)
{
    if (m_engage)
        m_engage();
    if (!m_services)
        return;
    MusicAppearance look = m_services->musicAppearance(m_surface);
    change(look);
    m_services->setMusicAppearance(look, m_surface);
}

void MusicAppearanceMenu::populate()
{
    // Cleared before the services are tested, so a menu without services shows no rows from an
    // earlier opening.
    m_menu->clear();
    if (!m_services)
        return;
    MusicSourceMenu::addTo(*m_menu, *m_services);
    m_menu->addSeparator();
    if (m_placeOnDesktop) {
        connect(m_menu->addAction(placeTitle), &QAction::triggered, this, [this] {
            if (m_placeOnDesktop)
                m_placeOnDesktop();
        });
        m_menu->addSeparator();
    }
    if (m_layout) {
        auto* group = new QActionGroup(m_menu);
        // Read once, so all rows are compared with the same layout.
        const DesktopMusicLayout current = m_layout->get();
        for (DesktopMusicLayout layout : desktopMusicLayouts::presentations)
            choice(*m_menu, *group, title(layout), layout == current, [this, layout] {
                if (m_layout)
                    m_layout->set(layout);
            });
        m_menu->addSeparator();
    }
    addLook(*m_menu, m_services->musicAppearance(m_surface));
    // Song actions appear only with a connected player; the source submenu above stays reachable
    // either way, so another player can be chosen.
    if (m_services->musicAccess() == MusicAccess::connected)
        addSongActions(*m_menu);
}

void MusicAppearanceMenu::addLook(QMenu& menu, const MusicAppearance& look)
{
    // The sleeve layout leaves out the artwork style and animation rows. A surface without a
    // layout binding has them in every case.
    if (!m_layout || m_layout->get() != DesktopMusicLayout::sleeve) {
        auto* group = new QActionGroup(&menu);
        for (MusicArtworkStyle style : Music::allArtworkStyles)
            choice(menu, *group, Music::title(style), style == look.style,
                [this, style] { write([style](MusicAppearance& l) { l.style = style; }); });
        QAction* animate = menu.addAction(QStringLiteral("Animate Artwork"));
        animate->setCheckable(true);
        animate->setChecked(look.movesArtwork);
        // The signal carries the new state: clicking the row while checked passes false, which is
        // stored as movesArtwork = false.
        connect(animate, &QAction::triggered, this,
            [this](bool on) { write([on](MusicAppearance& l) { l.movesArtwork = on; }); });
    }
    // In the sleeve layout this directly follows the separator from populate; QMenu collapses
    // neighbouring separators by default, so one line shows.
    menu.addSeparator();
    QAction* extra = menu.addAction(Text::literalMnemonics(QStringLiteral("Show Shuffle & Repeat")));
    extra->setCheckable(true);
    extra->setChecked(look.showsExtraControls);
    connect(extra, &QAction::triggered, this,
        [this](bool on) { write([on](MusicAppearance& l) { l.showsExtraControls = on; }); });

    QMenu* visualizer = menu.addMenu(QStringLiteral("Visualizer"));
    auto* group = new QActionGroup(visualizer);
    // The spectrum is always offered here (`MusicSpectrum::isSupported`), so its row is never disabled.
    for (MusicSignalStyle style : Music::allSignalStyles)
        choice(*visualizer, *group, Music::title(style), style == look.visualization(),
            [this, style] { write([style](MusicAppearance& l) { l.setVisualization(style); }); });

    // The rows below go into the outer menu, not the submenu. They depend on the look as the menu
    // was filled, so after choosing the spectrum they appear at the next opening.
    if (look.visualization() != MusicSignalStyle::spectrum)
        return;
    // This desktop asks no permission for it: the spectrum reads the sound server's output stream.
    menu.addAction(QStringLiteral("Reads the sound server's output · No audio saved"))->setEnabled(false);
    const MusicSpectrum::State state = m_services->spectrum().state();
    // The desktop has no audio privacy pane, so only the retry is offered.
    if (state == MusicSpectrum::State::unavailable || state == MusicSpectrum::State::quiet)
        connect(menu.addAction(QStringLiteral("Try Spectrum Again")), &QAction::triggered, this, [this] {
            if (m_services)
                m_services->spectrum().retry();
        });
}

// Needs live services, which populate has tested before calling.
void MusicAppearanceMenu::addSongActions(QMenu& menu)
{
    PanelServices& services = *m_services;
    const NowPlaying& playback = services.playback();
    menu.addSeparator();
    // Wraps a member function of the services as a slot that tests the pointer when the row is
    // chosen, not when it is built. data() is used because QPointer offers no ->* operator.
    const auto call = [this](void (PanelServices::*action)()) {
        return [this, action] {
            if (m_services)
                (m_services.data()->*action)();
        };
    };
    connect(
        menu.addAction(QStringLiteral("Open ") + Text::literalMnemonics(services.musicTitle(services.musicSource()))),
        &QAction::triggered, this, call(&PanelServices::openMusicPlayer));
    QAction* album = menu.addAction(QStringLiteral("Find Album"));
    // Without an album the row stays visible but disabled, so the menu keeps its shape between
    // tracks; the link row works alike.
    album->setEnabled(playback.album.has_value());
    connect(album, &QAction::triggered, this, call(&PanelServices::findMusicAlbum));
    QAction* link = menu.addAction(QStringLiteral("Copy Song Link"));
    link->setEnabled(playback.trackURL.has_value());
    connect(link, &QAction::triggered, this, call(&PanelServices::copyMusicLink));
    connect(menu.addAction(QStringLiteral("Copy Song Details")), &QAction::triggered, this,
        call(&PanelServices::copyMusicDetails));
}

} // namespace vesk
