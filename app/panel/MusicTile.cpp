#include "app/panel/MusicTile.h"

#include "app/music/MusicPlaybackControls.h"
#include "app/music/MusicSignalView.h"
#include "app/music/MusicSource.h"
#include "app/music/RecordHandle.h"
#include "app/panel/MusicArtworkView.h"
#include "app/panel/PlaybackPositionControl.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/panel/TileParts.h"
#include "shared/Module.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Shapes.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace vesk {

namespace {

constexpr double caption2 = 10; // the platform's second caption size
constexpr int unlimitedLines = 50;

// A line of text, with a symbol before it when one is given, in an ink the scheme picks.
class InkLabel : public QWidget {
public:
    InkLabel(QString symbol, QString text, TextStyle style, std::function<QColor(ColorScheme)> ink)
        : m_symbol(std::move(symbol)), m_text(std::move(text), style), m_ink(std::move(ink))
    {
        setAccessibleName(m_text.text());
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QString text() const { return m_text.text(); }
    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override
    {
        return {int(std::ceil(symbolWidth() + m_text.width())), int(std::ceil(m_text.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = m_ink(ViewEnvironment::of(this).scheme);
        if (!m_symbol.isEmpty()) {
            const double side = Symbols::side(m_text.style().size);
            Symbols::draw(painter, m_symbol, QRectF(0, (height() - side) / 2, side, side), ink, m_text.style().weight);
        }
        m_text.draw(painter, QRectF(symbolWidth(), 0, width() - symbolWidth(), height()), ink,
            Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    double symbolWidth() const { return m_symbol.isEmpty() ? 0 : Symbols::side(m_text.style().size) + 4; }

    QString m_symbol;
    FittedText m_text;
    std::function<QColor(ColorScheme)> m_ink;
};

QColor secondaryInk(ColorScheme scheme)
{
    return Finish::secondary(scheme);
}

std::function<QColor(ColorScheme)> white(double level)
{
    return [level](ColorScheme) { return Finish::grey(level); };
}

// The rounded ground of the status strip.
class StatusGround : public QWidget {
public:
    explicit StatusGround(int height)
    {
        setObjectName(QStringLiteral("music-status"));
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(
            Shapes::continuousRoundedRect(QRectF(rect()), 6), Finish::hover(ViewEnvironment::of(this).scheme));
    }
};

// Opens a menu made on demand where the user asks for one.
class MenuFrame : public QWidget {
public:
    explicit MenuFrame(std::function<QMenu*(QWidget*)> menu) : m_menu(std::move(menu)) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        if (!m_menu)
            return QWidget::contextMenuEvent(event);
        QMenu* menu = m_menu(this);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(event->globalPos());
    }

private:
    std::function<QMenu*(QWidget*)> m_menu;
};

// The cover in its frame; with a record controller also the record's handle over it (which has
// the record's menu) and one accessible button whose action places the desktop player.
class CoverSlot : public QWidget {
public:
    CoverSlot(platform::clock::Clock& clock, QuickPanelController* controller)
        : m_artwork(new MusicArtworkView(clock, this))
    {
        setObjectName(controller ? QStringLiteral("notch-detach-record") : QStringLiteral("music-cover"));
        if (controller) {
            setAccessibleName(RecordHandle::placeTitle);
            m_handle = new RecordHandle({controller->windows(), controller->screens()}, controller, std::nullopt, this);
        }
    }
    bool record() const { return m_handle != nullptr; }
    MusicArtworkView& artwork() const { return *m_artwork; }
    void place() const
    {
        if (m_handle)
            m_handle->placeRecord();
    }
    void configure(QSizeF size, double radius, const MusicAppearance& look)
    {
        setFixedSize(size.toSize());
        m_artwork->setFrame(size.width(), size.height());
        m_artwork->setGeometry(rect());
        m_artwork->setCornerRadius(radius);
        m_artwork->setAppearance(look);
        if (m_handle)
            m_handle->setGeometry(rect());
    }
    void present(const std::optional<QByteArray>& artwork, bool playing, bool visible)
    {
        m_artwork->setData(artwork);
        m_artwork->setPlaying(playing);
        m_artwork->setOnScreen(visible);
        if (m_handle) {
            m_handle->setCover(artwork);
            m_handle->raise();
        }
    }

private:
    MusicArtworkView* m_artwork;
    RecordHandle* m_handle = nullptr;
};

// The record as assistive tools see it: one button, children left out, pressing places it.
class RecordAccessible : public QAccessibleWidget {
public:
    explicit RecordAccessible(QWidget* slot) : QAccessibleWidget(slot, QAccessible::Button) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString& name) override
    {
        if (name == pressAction())
            static_cast<const CoverSlot*>(widget())->place();
    }
};

QAccessibleInterface* recordFactory(const QString&, QObject* object)
{
    if (object && object->isWidgetType() && object->objectName() == QLatin1String("notch-detach-record"))
        return new RecordAccessible(static_cast<QWidget*>(object));
    return nullptr;
}

QBoxLayout* bare(QBoxLayout* layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

double MusicTile::coverSide(const Flags& flags)
{
    if (flags.studio)
        return 106;
    if (flags.graphite)
        return 89;
    if (flags.dense)
        return 38;
    if (flags.compact)
        return 50;
    return 78;
}

QSizeF MusicTile::coverSize(const Flags& flags, MusicArtworkStyle style)
{
    const double side = coverSide(flags);
    if (style != MusicArtworkStyle::fullCover)
        return {side, side};
    return {side * (flags.graphite ? 1.39 : 1.5), side};
}

double MusicTile::coverRadius(const Flags& flags)
{
    return flags.graphite ? 7 : (flags.compact ? 9 : 13);
}

std::optional<double> MusicTile::waveWidth(const Flags& flags, const MusicAppearance& look)
{
    if (!look.showsWaveform)
        return std::nullopt;
    return flags.graphite ? 48 : (flags.dense ? 38 : 68);
}

std::optional<MusicTile::Setup> MusicTile::setupFor(const PanelServices& services)
{
    using Action = Setup::Action;
    switch (services.musicAccess()) {
    case MusicAccess::connected:
        return std::nullopt;
    case MusicAccess::notConnected:
    case MusicAccess::needsConsent:
    case MusicAccess::notRunning:
        return Setup{services.musicHelp(), services.musicConnectionLabel(), Action::connect};
    case MusicAccess::denied:
        return Setup{services.musicHelp(), QStringLiteral("Automation Settings"), Action::automationSettings};
    case MusicAccess::unavailable:
        if (services.musicSource() == MusicSource::spotify && !services.musicSourceInstalled())
            return Setup{services.musicHelp(), QStringLiteral("Get Spotify"), Action::download};
        return Setup{services.musicHelp(), QStringLiteral("Try Again"), Action::connect};
    }
    return std::nullopt;
}

MusicTile::Status MusicTile::statusFor(const NowPlaying& playback)
{
    const QString symbol =
        playback.isLiveStream ? QStringLiteral("dot.radiowaves.left.and.right") : QStringLiteral("waveform");
    if (!playback.isPlaying)
        return {symbol, QStringLiteral("Paused")};
    return {symbol, playback.isLiveStream ? QStringLiteral("Live Radio") : QStringLiteral("Playing")};
}

MusicTile::MusicTile(PanelServices& services, platform::clock::Clock& clock, Flags flags,
    std::optional<MusicSurface> surface, bool visible, QuickPanelController* recordController,
    std::function<void()> engage, QWidget* parent)
    : QWidget(parent),
      m_services(&services),
      m_clock(clock),
      m_flags(flags),
      m_surface(surface),
      m_visible(visible),
      m_recordController(recordController),
      m_engage(std::move(engage))
{
    static const bool installed = [] {
        QAccessible::installFactory(recordFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setObjectName(QStringLiteral("music-tile-content"));
    m_stack = new QVBoxLayout(this);
    bare(m_stack, 0);
    for (auto signal : {&PanelServices::musicAccessChanged, &PanelServices::playbackChanged,
             &PanelServices::musicBusyChanged, &PanelServices::musicNoticeChanged, &PanelServices::musicSourceChanged})
        connect(&services, signal, this, &MusicTile::rebuild);
    if (surface)
        connect(&services,
            *surface == MusicSurface::notch ? &PanelServices::notchMusicAppearanceChanged
                                            : &PanelServices::desktopMusicAppearanceChanged,
            this, &MusicTile::rebuild);
    rebuild();
}

MusicTile::~MusicTile() = default;

void MusicTile::setWindowVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    rebuild();
}

MusicAppearance MusicTile::look() const
{
    return m_surface && m_services ? m_services->musicAppearance(*m_surface) : MusicAppearance();
}

void MusicTile::rebuild()
{
    if (!m_services)
        return;
    // The kept pieces are taken out first, so that clearing the layout leaves them alive.
    for (QWidget* kept : {m_cover.data(), m_position.data(), m_signal.data()})
        if (kept)
            kept->setParent(this);
    clearLayout(*m_stack);
    m_signalUsed = false;
    QWidget* content = nullptr;
    if (const std::optional<Setup> s = setupFor(*m_services)) {
        content = setup(*s);
        delete m_position;
    } else {
        content = m_flags.graphite ? horizontalPlayer(m_services->playback()) : stackedPlayer(m_services->playback());
    }
    m_stack->addStretch(1);
    m_stack->addWidget(content);
    m_stack->addStretch(1);
    if (!m_signalUsed)
        delete m_signal;
}

QWidget* MusicTile::setup(const Setup& s)
{
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("music-setup"));
    auto* row = bare(new QHBoxLayout(block), 14);
    if (m_flags.graphite && m_recordController)
        row->addWidget(cover(std::nullopt), 0, Qt::AlignVCenter);
    else
        delete m_cover;
    auto* column = bare(new QVBoxLayout, 10);
    auto* help = new TileText(s.help, {12}, TileText::Ink::secondary, unlimitedLines);
    help->setObjectName(QStringLiteral("music-setup-help"));
    column->addWidget(help);
    auto* button = new ControlButton(s.button, true, false);
    button->setObjectName(QStringLiteral("music-setup-button"));
    button->setEnabled(!m_services->musicBusy());
    const Setup::Action action = s.action;
    connect(button, &QAbstractButton::clicked, this, [this, action] {
        if (m_engage)
            m_engage();
        if (!m_services)
            return;
        switch (action) {
        case Setup::Action::connect:
            m_services->connectMusic();
            break;
        case Setup::Action::automationSettings:
            m_services->openPrivacy(QStringLiteral("Automation"));
            break;
        case Setup::Action::download:
            m_services->openMusicDownload();
            break;
        }
    });
    column->addWidget(button, 0, Qt::AlignLeft);
    row->addLayout(column, 1);
    return block;
}

QWidget* MusicTile::stackedPlayer(const NowPlaying& playback)
{
    const Flags& f = m_flags;
    auto* player = new QWidget;
    player->setObjectName(QStringLiteral("music-stacked-player"));
    auto* column = bare(new QVBoxLayout(player), f.dense ? 5 : (f.compact ? 8 : 14));

    auto* head = bare(new QHBoxLayout, f.dense ? 7 : 10);
    head->addStretch(1);
    head->addWidget(cover(playback.artwork), 0, Qt::AlignVCenter);
    auto* texts = bare(new QVBoxLayout, 3);
    auto* title = new TileText(playback.title.value_or(QStringLiteral("Nothing playing")),
        {f.dense ? 11.0 : (f.compact ? 13.0 : 22.0), QFont::DemiBold}, TileText::Ink::text, 2);
    title->setObjectName(QStringLiteral("music-title"));
    texts->addWidget(title);
    if (playback.artist) {
        auto* artist = new TileText(*playback.artist, {f.compact ? 11.0 : 13.0}, TileText::Ink::secondary);
        artist->setObjectName(QStringLiteral("music-artist"));
        texts->addWidget(artist);
    }
    // The spacers share what the texts leave, so the pair stays centred.
    head->addLayout(texts);
    head->addStretch(1);
    column->addLayout(head);

    if (playback.duration)
        column->addWidget(positionControl());
    else if (playback.title || playback.isPlaying)
        column->addWidget(statusStrip(playback), 0, Qt::AlignLeft);
    if (!playback.duration)
        delete m_position;

    column->addWidget(transport());
    if (QWidget* line = notice(2))
        column->addWidget(line);
    if (!f.compact) {
        auto* disconnect = new ControlButton(QStringLiteral("Disconnect ") + Music::title(m_services->musicSource()));
        disconnect->setObjectName(QStringLiteral("music-disconnect"));
        connect(disconnect, &QAbstractButton::clicked, this, [this] {
            if (m_services)
                m_services->disconnectMusic();
        });
        column->addWidget(disconnect, 0, Qt::AlignLeft);
    }
    return player;
}

QWidget* MusicTile::horizontalPlayer(const NowPlaying& playback)
{
    auto* player = new QWidget;
    player->setObjectName(QStringLiteral("music-horizontal-player"));
    auto* row = bare(new QHBoxLayout(player), 14);
    row->addWidget(cover(playback.artwork), 0, Qt::AlignVCenter);
    auto* column = bare(new QVBoxLayout, 4);

    column->addWidget(
        new InkLabel(icon(Module::music), QStringLiteral("Now Playing"), {10, QFont::Medium}, white(0.67)), 0,
        Qt::AlignLeft);
    const QString shown = playback.title.value_or(QStringLiteral("Nothing playing"));
    auto* title = new TileText(
        shown, {m_flags.studio ? 25.0 : 16.0, QFont::DemiBold, Fonts::Design::standard, -0.35}, TileText::Ink::text, 2);
    title->setObjectName(QStringLiteral("music-title"));
    title->setToolTip(shown);
    column->addWidget(title);
    if (playback.artist) {
        auto* artist = new TileText(*playback.artist, {11}, TileText::Ink::secondary);
        artist->setObjectName(QStringLiteral("music-artist"));
        column->addWidget(artist);
    }
    if (playback.duration)
        column->addWidget(positionControl());
    else
        delete m_position;

    auto* controls = bare(new QHBoxLayout, 5);
    controls->addWidget(transport());
    controls->addStretch(1);
    if (!playback.duration && (playback.title || playback.isPlaying)) {
        auto* status = new QWidget;
        status->setObjectName(QStringLiteral("music-status"));
        auto* strip = bare(new QHBoxLayout(status), 6);
        strip->addWidget(new InkLabel({}, playback.isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused"),
            {10, QFont::Medium}, white(0.68)));
        if (QWidget* bars = signalView({46, 12}))
            strip->addWidget(bars);
        controls->addWidget(status);
    }
    column->addLayout(controls);
    if (QWidget* line = notice(1))
        column->addWidget(line);
    row->addLayout(column, 1);
    return player;
}

QWidget* MusicTile::cover(const std::optional<QByteArray>& artwork)
{
    const MusicAppearance l = look();
    auto* slot = static_cast<CoverSlot*>(m_cover.data());
    if (!slot || slot->record() != (m_recordController != nullptr)) {
        delete m_cover;
        slot = new CoverSlot(m_clock, m_recordController);
        m_cover = slot;
    }
    slot->configure(coverSize(m_flags, l.style), coverRadius(m_flags), l);
    slot->present(artwork, m_services->playback().isPlaying, m_visible);
    return slot;
}

QWidget* MusicTile::positionControl()
{
    const MusicAppearance l = look();
    auto* control = static_cast<PlaybackPositionControl*>(m_position.data());
    if (!control || control->waveWidth() != waveWidth(m_flags, l)) {
        delete m_position;
        control = new PlaybackPositionControl(*m_services, m_clock, m_flags.compact, waveWidth(m_flags, l), l);
        m_position = control;
    }
    control->setAppearance(l);
    control->setOnScreen(m_visible);
    return control;
}

QWidget* MusicTile::transport()
{
    auto* frame = new MenuFrame([this](QWidget* parent) { return transportMenu(parent); });
    frame->setObjectName(QStringLiteral("music-transport"));
    auto* row = bare(new QHBoxLayout(frame), 0);
    const bool centred = !m_flags.graphite;
    if (centred)
        row->addStretch(1);
    row->addWidget(new MusicPlaybackControls(
        *m_services, m_clock, look().showsExtraControls && !m_flags.dense, !m_flags.studio, QStringLiteral("music")));
    if (centred)
        row->addStretch(1);
    return frame;
}

QWidget* MusicTile::statusStrip(const NowPlaying& playback)
{
    const bool dense = m_flags.dense;
    auto* strip = new StatusGround(dense ? 19 : 22);
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(6);
    const Status status = statusFor(playback);
    row->addWidget(new InkLabel(status.symbol, status.text, {10, QFont::Medium}, secondaryInk));
    if (QWidget* bars = signalView(dense ? QSize(44, 12) : QSize(86, 16)))
        row->addWidget(bars);
    return strip;
}

QWidget* MusicTile::signalView(QSize size)
{
    const MusicAppearance l = look();
    if (!l.showsWaveform)
        return nullptr;
    auto* view = static_cast<MusicSignalView*>(m_signal.data());
    if (!view || view->size() != size) {
        delete m_signal;
        view = new MusicSignalView(*m_services, m_clock, l, m_visible);
        view->setFixedSize(size);
        m_signal = view;
    }
    view->setAppearance(l);
    view->setSurfaceVisible(m_visible);
    m_signalUsed = true;
    return view;
}

QWidget* MusicTile::notice(int lines)
{
    const std::optional<QString>& text = m_services->musicNotice();
    if (!text)
        return nullptr;
    auto* line = new TileText(*text, {caption2}, TileText::Ink::secondary, lines);
    line->setObjectName(QStringLiteral("music-notice"));
    return line;
}

QMenu* MusicTile::transportMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    if (!m_services)
        return menu;
    const QPointer<PanelServices> services = m_services;
    QObject::connect(menu->addAction(QStringLiteral("Open ") + Music::title(services->musicSource())),
        &QAction::triggered, menu, [services] {
            if (services)
                services->openMusicPlayer();
        });
    QObject::connect(menu->addAction(QStringLiteral("Copy song details")), &QAction::triggered, menu, [services] {
        if (services)
            services->copyMusicDetails();
    });
    return menu;
}

} // namespace vesk
