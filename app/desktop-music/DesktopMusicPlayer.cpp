/*
 * Builds and feeds the content of the desktop player's window. Signals from the services, the
 * model and the controller land in follow(), which compares a fresh shape() with the last one and
 * either replaces the whole view in rebuild() or puts new values into the existing widgets in
 * refresh(). The layout builders store pointers to the parts they make, and refresh() fills those
 * that exist, so a null pointer means the open layout lacks that part. The rounded body is painted
 * beneath the views from a cached image. The volume popover is held apart from the layout view, so
 * it outlasts a rebuild.
 */
#include "app/desktop-music/DesktopMusicPlayer.h"

#include "app/desktop-music/DesktopMusicButton.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicPopover.h"
#include "app/desktop-music/DesktopMusicVolume.h"
#include "app/desktop-music/DesktopMusicWindow.h"
#include "app/desktop-music/DesktopMusicWindowControls.h"
#include "app/desktop-music/views/AlbumSleeveBackdrop.h"
#include "app/music/MusicAppearance.h"
#include "app/music/MusicPlaybackControls.h"
#include "app/music/MusicPressStyle.h"
#include "app/music/MusicSignalView.h"
#include "shared/MusicSource.h"
#include "app/notch/MusicAndSound.h"
#include "app/notch/SoundControls.h"
#include "app/panel/MusicArtworkView.h"
#include "app/panel/MusicTile.h"
#include "app/panel/PlaybackPositionControl.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "shared/design/Accessibility.h"
#include "shared/design/BareLayouts.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Shapes.h"
#include "shared/design/TelvarMark.h"
#include "shared/design/ViewEnvironment.h"
#include "shared/Text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

const QColor sleeveInk(Qt::white);

// What decides which views a layout holds; texts and states within them change in place.
struct ShapeKey {
    DesktopMusicLayout layout;
    MusicAccess access;
    bool hasDuration;
    bool showsWaveform;
    bool showsExtraControls;
    bool installed;
    MusicSource source;
    QString connectionLabel;
    bool hasAlbum;
    bool hasNotice;
    // Being defaulted, the comparison takes in each field, so a field added here takes part in the
    // rebuild test in follow() without further code.
    bool operator==(const ShapeKey&) const = default;
};

QVBoxLayout* column(QWidget& owner, QMargins margins, int spacing)
{
    auto* layout = new QVBoxLayout(&owner);
    layout->setContentsMargins(margins);
    layout->setSpacing(spacing);
    return layout;
}

// The product tile at 0.73 of its size in a 23-point frame.
class SmallMark final : public QWidget {
public:
    SmallMark() : m_mark(new VeskMark(this))
    {
        setFixedSize(23, 23);
        // Hidden so that the mark does not paint itself at full size; paintEvent() draws it scaled
        // instead.
        m_mark->hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const double scale = 0.73;
        const double side = VeskMark::side * scale;
        // Centres the scaled mark. The shift comes before the scale, so it is counted in the
        // frame's own points.
        painter.translate((width() - side) / 2, (height() - side) / 2);
        painter.scale(scale, scale);
        // With DrawChildren alone, the flag for the widget's window background is left out, so no
        // backing is filled in behind the mark.
        m_mark->render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    }

private:
    VeskMark* m_mark;
};

} // namespace

// Completes the type the header only declares, which keeps ShapeKey private to this source file.
struct DesktopMusicPlayer::Shape : ShapeKey {};

DesktopMusicPlayer::DesktopMusicPlayer(VeskModel& model, DesktopMusicController& controller, QWidget* parent)
    : QWidget(parent),
      m_model(&model),
      m_controller(&controller),
      m_layout(controller.layout()),
      m_controls(new DesktopMusicWindowControls(model, controller, this))
{
    setObjectName(QStringLiteral("desktop-music-content"));
    setAttribute(Qt::WA_TranslucentBackground);
    // The environment is installed before rebuild() creates the child views, and the resize below
    // also comes first, because rebuild() lays the view out in rect().
    refreshEnvironment();
    auto& services = model.services();
    for (auto signal : {&PanelServices::playbackChanged, &PanelServices::musicAccessChanged,
             &PanelServices::musicBusyChanged, &PanelServices::musicNoticeChanged,
             &PanelServices::desktopMusicAppearanceChanged, &PanelServices::musicSourceChanged})
        connect(&services, signal, this, &DesktopMusicPlayer::follow);
    connect(&model, &VeskModel::audioChanged, this, &DesktopMusicPlayer::follow);
    // layoutChanged is also connected to refreshEnvironment() below. Qt calls slots in the order
    // of connection, so with direct delivery the views are rebuilt first and the environment
    // follows.
    connect(&controller, &DesktopMusicController::layoutChanged, this, &DesktopMusicPlayer::follow);
    connect(&controller, &DesktopMusicController::isVisibleChanged, this, &DesktopMusicPlayer::follow);
    connect(&controller, &DesktopMusicController::finishChanged, this, &DesktopMusicPlayer::refreshEnvironment);
    connect(&controller, &DesktopMusicController::appearanceChanged, this, &DesktopMusicPlayer::refreshEnvironment);
    connect(&controller, &DesktopMusicController::layoutChanged, this, &DesktopMusicPlayer::refreshEnvironment);
    const Size unscaled = vesk::size(m_layout);
    resize(qRound(unscaled.width), qRound(unscaled.height));
    rebuild();
}

// Defined here because the unique_ptr members need Shape and DesktopMusicPopover to be complete
// types when they are destroyed.
DesktopMusicPlayer::~DesktopMusicPlayer() = default;

QString DesktopMusicPlayer::trackTitle(const NowPlaying& playback, MusicAccess access, const QString& connectionLabel)
{
    // A title wins whatever the access state is, so a track that is still known keeps its name
    // after the connection is lost.
    if (playback.title)
        return *playback.title;
    if (access == MusicAccess::connected)
        return QStringLiteral("Nothing playing");
    return connectionLabel;
}

QString DesktopMusicPlayer::trackTitle() const
{
    const auto& services = m_model->services();
    return trackTitle(services.playback(), services.musicAccess(), services.musicConnectionLabel());
}

double DesktopMusicPlayer::cornerRadius(DesktopMusicLayout layout)
{
    return layout == DesktopMusicLayout::horizontal ? 22 : 28;
}

std::pair<QColor, QColor> DesktopMusicPlayer::gradient(ColorScheme scheme, VeskFinish finish)
{
    // The finish tints the dark body alone; in the light scheme each finish gets the same two
    // greys.
    if (scheme == ColorScheme::dark)
        return {chassis(finish), Finish::grey(0.105)};
    return {Finish::grey(0.995), Finish::grey(0.955)};
}

DesktopMusicPlayer::Shape DesktopMusicPlayer::shape() const
{
    const auto& services = m_model->services();
    const NowPlaying& playback = services.playback();
    const MusicAppearance look = services.musicAppearance(MusicSurface::desktop);
    // The values are matched to ShapeKey by position. Several neighbours are bools, so a swapped
    // pair would still compile and rebuild on the wrong change; keep this order in step with the
    // fields.
    return {{m_controller->layout(), services.musicAccess(), playback.duration.has_value(), look.showsWaveform,
        look.showsExtraControls, services.musicSourceInstalled(), services.musicSource(),
        services.musicConnectionLabel(), playback.album.has_value(), services.musicNotice().has_value()}};
}

void DesktopMusicPlayer::refreshEnvironment()
{
    if (!m_controller)
        return;
    auto& environment = ViewEnvironment::install(*this, m_controller->desktopAppearance());
    environment.setFinish(m_controller->finish());
    environment.setExplicitScheme(vesk::scheme(m_controller->panelAppearance()));
    // Asks for a repaint without dropping the cached body: paintEvent() compares scheme and finish
    // with the key and redraws the body if either differs.
    update();
}

void DesktopMusicPlayer::follow()
{
    if (!m_model || !m_controller)
        return;
    // A new title changes no field of the shape and is set in place, while a track with an album
    // after one without flips hasAlbum and rebuilds. The shape is the same for all layouts, so
    // that flip also rebuilds Mini, which shows no album.
    if (!m_shape || !(*m_shape == shape()))
        rebuild();
    else
        refresh();
}

void DesktopMusicPlayer::rebuild()
{
    // The layout and the shape are stored before anything is built, as the builders and refresh()
    // read them from the members.
    m_layout = m_controller->layout();
    m_shape = std::make_unique<Shape>(shape());
    if (m_view) {
        // Deleted later, as a pressed control may be what asked for this.
        m_view->hide();
        m_view->deleteLater();
    }
    // Cleared by hand although they are guarded pointers: the old view lives on until its deferred
    // deletion, so refresh() would otherwise go on filling hidden widgets that the new layout may
    // not have.
    m_title = m_artist = m_album = m_status = m_notice = nullptr;
    m_connect = nullptr;
    m_volumeButton = nullptr;
    m_artwork = nullptr;
    m_position = nullptr;
    m_signal = nullptr;
    m_tile = nullptr;
    switch (m_layout) {
    case DesktopMusicLayout::vertical:
        m_view = miniLayout();
        break;
    case DesktopMusicLayout::horizontal:
        m_view = studioLayout();
        break;
    case DesktopMusicLayout::sleeve:
        m_view = sleeveLayout();
        break;
    }
    // The builders return a view without a parent. Adopting it here hands over ownership, and the
    // new child stays hidden until show().
    m_view->setParent(this);
    m_view->setGeometry(rect());
    // The texts first, so the layout that showing runs sizes them.
    refresh();
    m_view->show();
    // Runs the layout at once instead of waiting for the event loop, so the children have their
    // places on return.
    m_view->layout()->activate();
    // The new view was added last and so lies on top of the window controls; without this it would
    // cover them and take their clicks.
    m_controls->raise();
    // Called directly, since swapping the view does not change the player's size. The handler
    // ignores its argument, so null is fine.
    resizeEvent(nullptr);
    update();
}

void DesktopMusicPlayer::refresh()
{
    const auto& services = m_model->services();
    const NowPlaying& playback = services.playback();
    const QString source = Text::sentence(services.musicTitle(services.musicSource()));
    const bool sleeve = m_layout == DesktopMusicLayout::sleeve;
    if (sleeve && m_cover.setBytes(playback.artwork.value_or(QByteArray()))) {
        // The cover is not part of BodyKey, so a changed cover has to drop the cached body here or
        // paintEvent() would go on drawing the old one.
        m_body = QImage();
        update();
    }
    if (m_title) {
        // Sleeve words its own title for a missing connection, "Connect a player", where the other
        // path shows the connection label.
        const QString shown = sleeve ? playback.title.value_or(services.musicAccess() == MusicAccess::connected
                                      ? QStringLiteral("Nothing playing")
                                      : QStringLiteral("Connect a player"))
                                     : trackTitle();
        m_title->setText(shown);
        if (!sleeve)
            m_title->setToolTip(shown);
    }
    if (m_artist)
        m_artist->setText(playback.artist.value_or(source));
    if (m_album)
        m_album->setText(playback.album.value_or(QString()));
    if (m_status) {
        const QString live = sleeve ? QStringLiteral("Live Radio") : QStringLiteral("LIVE");
        // Live is tested before playing, so a paused live stream still reads as live and not as
        // "Paused".
        m_status->setText(playback.isLiveStream ? live
                : playback.isPlaying            ? QStringLiteral("Playing")
                                                : QStringLiteral("Paused"));
    }
    if (m_notice)
        m_notice->setText(services.musicNotice().value_or(QString()));
    // The button is off while the services are busy, so a second click cannot start another
    // attempt meanwhile.
    if (m_connect)
        m_connect->setEnabled(!services.musicBusy());
    if (m_volumeButton) {
        // An unknown mute state is shown as not muted.
        const bool muted = m_model->audio().muted.value_or(false);
        m_volumeButton->setSymbol(muted
                ? QStringLiteral("speaker.slash.fill")
                : (sleeve ? QStringLiteral("speaker.wave.2.fill") : QStringLiteral("speaker.wave.2")));
    }
    const MusicAppearance look = services.musicAppearance(MusicSurface::desktop);
    // The animated parts are told whether the player is visible, here and on each
    // isVisibleChanged, which reaches this method through follow().
    const bool visible = m_controller->isVisible();
    if (m_artwork) {
        m_artwork->setData(playback.artwork);
        m_artwork->setAppearance(look);
        m_artwork->setPlaying(playback.isPlaying);
        m_artwork->setOnScreen(visible);
    }
    if (m_position) {
        m_position->setAppearance(look);
        m_position->setOnScreen(visible);
    }
    if (m_signal) {
        m_signal->setAppearance(look);
        m_signal->setSurfaceVisible(visible);
    }
    if (m_tile)
        m_tile->setWindowVisible(visible);
    // Opens a popover that was asked for while there was no button to hang it on. In Studio,
    // setSleeveVolume(true) sets the flag but openVolume() returns early; after a switch to Mini,
    // this line opens it.
    if (m_sleeveVolume && m_volumeButton && !(m_popover && m_popover->isVisible()))
        openVolume();
}

FittedLabel* DesktopMusicPlayer::text(const QString& text, double size, QFont::Weight weight, int lines, bool secondary)
{
    // Made without a parent; the layout that receives the label gives it one.
    auto* label = new FittedLabel(text, TextStyle{size, weight}, lines);
    if (secondary)
        label->setInk(FittedLabel::Ink::secondary);
    return label;
}

DesktopMusicButton* DesktopMusicPlayer::volumeButton(bool sleeve)
{
    auto* button = sleeve ? new DesktopMusicButton(QStringLiteral("speaker.wave.2.fill"), 13, {28, 34})
                          : new DesktopMusicButton(QStringLiteral("speaker.wave.2"), 12, {24, 28});
    button->setAccessibleName(QStringLiteral("Output volume"));
    if (sleeve) {
        button->setColor(sleeveInk);
    } else {
        button->setDimsWhenHeld(false);
        MusicPressStyle::apply(*button, m_controller->clock());
    }
    // The click flips the shared flag, so the same button opens and closes the popover.
    connect(button, &QAbstractButton::clicked, this, [this] { setSleeveVolume(!m_sleeveVolume); });
    m_volumeButton = button;
    return button;
}

QWidget* DesktopMusicPlayer::miniLayout()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("desktop-mini-layout"));
    auto* outer = column(*view, {15, 37, 15, 12}, 10);

    auto* artworkRow = bareRow(12);
    artworkRow->addWidget(artwork(), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(5);
    // The labels start empty, because rebuild() calls refresh() before the view is shown.
    m_title = new FittedLabel({}, TextStyle{14, QFont::DemiBold, Fonts::Design::standard, -0.25}, 2);
    m_artist = text({}, 10, QFont::Normal, 1, true);
    texts->addWidget(m_title);
    texts->addWidget(m_artist);
    artworkRow->addLayout(texts, 1);
    artworkRow->addWidget(volumeButton(false), 0, Qt::AlignVCenter);
    outer->addLayout(artworkRow);

    // Access is part of the shape, so gaining or losing the connection rebuilds the view and picks
    // the other row.
    auto* controlRow = m_shape->access == MusicAccess::connected ? miniControlRow() : connectRow();
    outer->addWidget(controlRow);
    if (m_shape->hasNotice)
        outer->addWidget(m_notice = text({}, 9, QFont::Normal));
    outer->addStretch(1);
    return view;
}

QWidget* DesktopMusicPlayer::miniControlRow()
{
    auto* view = new QWidget;
    auto* line = new QHBoxLayout(view);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(12);
    line->addWidget(transport(true), 0, Qt::AlignVCenter);
    // With a known duration the position control takes the rest of the row and brings its own
    // wave, 36 wide if waveforms are on. Without one, as there is nothing to measure a position
    // against, a status word and a separate signal view stand in.
    if (m_shape->hasDuration) {
        line->addWidget(position(true, m_shape->showsWaveform ? std::optional(36.0) : std::nullopt), 1);
        return view;
    }
    line->addStretch(1);
    m_status = text({}, 9, QFont::Medium, 1, true);
    // Fixed to its text's size, so the stretch before it takes the spare width and pushes the
    // status to the right.
    m_status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    line->addWidget(m_status, 0, Qt::AlignVCenter);
    if (m_shape->showsWaveform)
        line->addWidget(signal({43, 13}), 0, Qt::AlignVCenter);
    return view;
}

QWidget* DesktopMusicPlayer::connectRow()
{
    auto& services = m_model->services();
    const bool denied = m_shape->access == MusicAccess::denied;
    const bool spotify = m_shape->source == MusicSource::spotify;
    auto* view = new QWidget;
    auto* line = new QHBoxLayout(view);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(text(denied ? QStringLiteral("Allow playback access.") : QStringLiteral("Ready when you are."), 10,
                        QFont::Normal, 1, true),
        1);
    // This desktop has no privacy settings to open yet: a denied player offers no button.
    if (denied)
        return view;
    // Only a missing Spotify gets the download wording. Another source that is not installed keeps
    // its connection label, and its click calls connectMusic().
    const QString title = m_shape->installed ? m_shape->connectionLabel
        : spotify                            ? QStringLiteral("Get Spotify")
                                             : m_shape->connectionLabel;
    m_connect = new ControlButton(title, true, true);
    m_connect->setObjectName(QStringLiteral("desktop-music-connect"));
    // The download choice is fixed when the row is built. That holds because installed and source
    // belong to the shape, so a change in either builds a new row. The services are captured as a
    // guarded pointer in case they are gone by the time of a click.
    connect(m_connect, &QAbstractButton::clicked, this,
        [services = QPointer<PanelServices>(&services), download = !m_shape->installed && spotify] {
            if (!services)
                return;
            if (download)
                services->openMusicDownload();
            else
                services->connectMusic();
        });
    line->addWidget(m_connect, 0, Qt::AlignVCenter);
    return view;
}

QWidget* DesktopMusicPlayer::studioLayout()
{
    auto* view = new QWidget;
    auto* outer = column(*view, {14, 14, 14, 14}, 8);
    auto* header = bareRow(8);
    header->addWidget(new SmallMark, 0, Qt::AlignVCenter);
    auto* heading = text(QStringLiteral("Music + Sound"), 13, QFont::DemiBold);
    markAsHeading(*heading);
    header->addWidget(heading, 1, Qt::AlignVCenter);
    outer->addLayout(header);
    // Studio makes no labels or volume button of its own; musicAndSound() records the face's music
    // tile, the one part refresh() updates here.
    QWidget* face = musicAndSound();
    face->setObjectName(QStringLiteral("desktop-horizontal-layout"));
    outer->addWidget(face, 1);
    return view;
}

QWidget* DesktopMusicPlayer::sleeveLayout()
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("desktop-sleeve-layout"));
    auto* outer = column(*view, {18, 17, 18, 15}, 8);

    auto* heading = new QVBoxLayout;
    // The right margin narrows the artist and album: at 320 points wide, less 18 on each side and
    // 136 here, 148 are left.
    heading->setContentsMargins(0, 0, 136, 0);
    heading->setSpacing(2);
    m_artist = text({}, 13, QFont::DemiBold);
    m_artist->setColor(sleeveInk);
    heading->addWidget(m_artist);
    if (m_shape->hasAlbum) {
        m_album = text({}, 11, QFont::Medium);
        m_album->setColor(sleeveInk);
        heading->addWidget(m_album);
    }
    outer->addLayout(heading);
    // Takes up the spare height, which holds the heading at the top and pushes the title and the
    // controls to the bottom.
    outer->addSpacerItem(new QSpacerItem(0, 24, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_title = new FittedLabel({}, TextStyle{31, QFont::Bold, Fonts::Design::standard, -1.05, 0.68}, 3);
    m_title->setColor(sleeveInk);
    outer->addWidget(m_title);
    // The volume button is made among the connected rows, so without a connection m_volumeButton
    // stays null and openVolume() does nothing.
    if (m_shape->access == MusicAccess::connected)
        sleeveConnectedRows(*outer);
    else
        outer->addWidget(musicTile());
    return view;
}

void DesktopMusicPlayer::sleeveConnectedRows(QBoxLayout& outer)
{
    // The same choice as in miniControlRow(), with the full position control and a wider wave.
    if (m_shape->hasDuration) {
        outer.addWidget(position(false, m_shape->showsWaveform ? std::optional(58.0) : std::nullopt));
    } else {
        auto* status = bareRow(6);
        m_status = text({}, 10, QFont::DemiBold);
        m_status->setColor(sleeveInk);
        status->addWidget(m_status, 1, Qt::AlignVCenter);
        if (m_shape->showsWaveform)
            status->addWidget(signal({64, 14}), 0, Qt::AlignVCenter);
        outer.addLayout(status);
    }
    auto* transportRow = bareRow(5);
    transportRow->addWidget(transport(false), 0, Qt::AlignVCenter);
    transportRow->addStretch(1);
    transportRow->addWidget(volumeButton(true), 0, Qt::AlignVCenter);
    outer.addLayout(transportRow);
    if (m_shape->hasNotice) {
        m_notice = text({}, 10, QFont::Normal, 2);
        m_notice->setColor(sleeveInk);
        outer.addWidget(m_notice);
    }
}

// ---- the parts other views draw ----

QWidget* DesktopMusicPlayer::artwork()
{
    auto* view = new MusicArtworkView(m_controller->clock());
    view->setFrame(58, 58);
    view->setCornerRadius(10);
    view->setFixedSize(58, 58);
    m_artwork = view;
    return view;
}

QWidget* DesktopMusicPlayer::transport(bool small)
{
    // No pointer is kept: whether the extra controls show is part of the shape, so a change there
    // arrives as a newly built view.
    return new MusicPlaybackControls(m_model->services(), m_controller->clock(), m_shape->showsExtraControls, small,
        QStringLiteral("desktop-music"));
}

QWidget* DesktopMusicPlayer::position(bool compact, std::optional<double> waveWidth)
{
    // The appearance is passed now for the first drawing, and refresh() sets it again whenever it
    // runs.
    auto* view = new PlaybackPositionControl(m_model->services(), m_controller->clock(), compact, waveWidth,
        m_model->services().musicAppearance(MusicSurface::desktop));
    m_position = view;
    return view;
}

QWidget* DesktopMusicPlayer::signal(QSize frame)
{
    auto* view = new MusicSignalView(m_model->services(), m_controller->clock(),
        m_model->services().musicAppearance(MusicSurface::desktop), m_controller->isVisible());
    view->setFixedSize(frame);
    m_signal = view;
    return view;
}

QWidget* DesktopMusicPlayer::musicTile()
{
    auto* tile = new MusicTile(m_model->services(), m_controller->clock(), MusicTile::Form::compact, std::nullopt,
        m_controller->isVisible(), nullptr, {});
    m_tile = tile;
    return tile;
}

QWidget* DesktopMusicPlayer::musicAndSound()
{
    auto* face = new MusicAndSound(
        *m_model, m_controller->clock(), MusicSurface::desktop, m_controller->isVisible(), false, nullptr, {});
    // The tile belongs to the face. The pointer is kept so that refresh() can pass on visibility,
    // and it clears itself when the face is deleted.
    m_tile = face->music();
    return face;
}

// ---- volume ----

DesktopMusicButton* DesktopMusicPlayer::volumeButton() const
{
    return m_volumeButton;
}

void DesktopMusicPlayer::setSleeveVolume(bool open)
{
    // Keeps a repeated request from opening the popover a second time.
    if (open == m_sleeveVolume)
        return;
    m_sleeveVolume = open;
    if (open)
        openVolume();
    else if (m_popover)
        m_popover->hide();
}

void DesktopMusicPlayer::openVolume()
{
    if (!m_volumeButton || !m_model)
        return;
    if (!m_popover) {
        // Made at the first opening and kept, so later openings and rebuilds reuse the same volume
        // panel.
        m_popover = std::make_unique<DesktopMusicPopover>(
            new DesktopMusicVolume(*m_model, m_controller->clock()), popoverWidth, 8);
        // Keeps the press that closes a pop-up from being replayed to the widget beneath it.
        // Otherwise a press on the volume button could close the popover and, with the flag
        // already false, open it again.
        m_popover->setAttribute(Qt::WA_NoMouseReplay);
        // The popover can also close without setSleeveVolume(), so the flag is reset here; if it
        // stayed true, the next click would ask to close and refresh() would open the popover
        // again.
        connect(m_popover.get(), &DesktopMusicPopover::closed, this, [this] { m_sleeveVolume = false; });
    }
    // The anchor is worked out at each opening, as the window may have moved and a rebuild puts a
    // new button in place.
    m_popover->open(DesktopMusicWindow::globalRect(*m_volumeButton), *this);
}

// ---- the body ----

void DesktopMusicPlayer::resizeEvent(QResizeEvent*)
{
    // Neither the view nor the window controls sit in a layout of the player, so both are placed
    // by hand. At 344 wide the bar starts at x 15 and is 314 wide.
    if (m_view)
        m_view->setGeometry(rect());
    m_controls->setGeometry(15, 6, width() - 30, DesktopMusicWindowControls::barHeight);
}

void DesktopMusicPlayer::paintEvent(QPaintEvent*)
{
    const Environment environment = ViewEnvironment::of(this);
    const double radius = cornerRadius(m_layout);
    const QRectF body(rect());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn once per size and look: the bars and the record repaint their part many times a second.
    const double pixels = std::max(1.0, painter.deviceTransform().m11());
    // The image is sized in device pixels to stay sharp: 344 by 170 points at a ratio of 1.5 gives
    // 516 by 255. The ratio is in the key too, so a move to a screen with another scale redraws
    // the body.
    const BodyKey key{(QSizeF(size()) * pixels).toSize(), pixels, environment.scheme, environment.finish, m_layout};
    if (m_body.isNull() || !(key == m_bodyKey)) {
        m_bodyKey = key;
        m_body = QImage(key.pixelSize, QImage::Format_ARGB32_Premultiplied);
        // With the ratio set, the canvas takes coordinates in points, so the drawing below uses
        // the same body rectangle as the widget.
        m_body.setDevicePixelRatio(pixels);
        // A new QImage holds undefined pixels. Clearing it also leaves the area outside the
        // rounded corners transparent, which the translucent widget lets show through.
        m_body.fill(Qt::transparent);
        QPainter canvas(&m_body);
        canvas.setRenderHint(QPainter::Antialiasing);
        if (m_layout == DesktopMusicLayout::horizontal) {
            // Studio's surface is painted whole by this call, with the chassis colour and without
            // the gradient or border used below.
            GraphitePanelSurface::paint(canvas, body, radius, chassis(environment.finish));
        } else {
            const QPainterPath clip = Shapes::continuousRoundedRect(body, radius);
            const auto [top, bottom] = gradient(environment.scheme, environment.finish);
            QLinearGradient fill(body.topLeft(), body.bottomLeft());
            fill.setColorAt(0, top);
            fill.setColorAt(1, bottom);
            canvas.fillPath(clip, fill);
            if (m_layout == DesktopMusicLayout::sleeve) {
                // The backdrop clips itself to its frame; the body's corners clip it.
                canvas.save();
                canvas.setClipPath(clip);
                AlbumSleeveBackdrop::paint(canvas, body.size(), m_cover.image());
                canvas.restore();
            }
            QColor border = Finish::text(environment.scheme);
            border.setAlphaF(0.13f);
            // Drawn after the fill and the cover, so neither hides it, and inside the outline, so
            // the image's edge does not cut it off.
            Shapes::strokeInsideRoundedRect(canvas, body, radius, QPen(border, 1));
        }
    }
    // Repaints end here with a plain copy; as long as the key matches, the gradient, cover and
    // border are not drawn again.
    painter.drawImage(QPointF(0, 0), m_body);
}

} // namespace vesk
