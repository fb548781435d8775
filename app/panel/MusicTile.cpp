/*
 * Builds two alternative halves, a setup prompt and a player, and shows one of them at a time
 * according to the music access state. The services' signals run follow, which re-reads the
 * current state and passes it to showSetup or showPlayer; these fill the existing widgets and
 * replace a child only where its construction arguments have changed. A single cover widget moves
 * between the rows of the two halves. The player's rows stand in a column that gives up its gaps
 * first, and fitTitle then cuts the title to one line if that is not enough.
 */
#include "app/panel/MusicTile.h"

#include "app/music/MusicPlaybackControls.h"
#include "app/music/MusicSignalView.h"
#include "shared/MusicSource.h"
#include "app/music/RecordHandle.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/MusicArtworkView.h"
#include "app/panel/PanelServices.h"
#include "app/panel/PlaybackPositionControl.h"
#include "shared/Module.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedLabel.h"
#include "shared/Text.h"
#include "shared/design/InkText.h"
#include "shared/design/RoundedGround.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <vector>

namespace vesk {

namespace {

constexpr double caption2 = 10; // the platform's second caption size
// A cap high enough for the setup help to wrap freely, where the other labels keep to a line or
// two.
constexpr int unlimitedLines = 50;
const TextStyle statusStyle{10, QFont::Medium};

// Opens a menu made on demand where the user asks for one.
class MenuFrame : public QWidget {
public:
    // The frame is made without a parent and gets one when a layout takes it in.
    explicit MenuFrame(std::function<QMenu*(QWidget*)> menu) : m_menu(std::move(menu)) {}

protected:
    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // Without a menu function the event takes the normal QWidget route.
        if (!m_menu)
            return QWidget::contextMenuEvent(event);
        QMenu* menu = m_menu(this);
        // Each request makes a new menu, and popup returns at once, so the menu has to free itself
        // on closing; otherwise menus would pile up under the frame until it is destroyed.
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
    // A null `record` makes a plain cover: no handle, no button role, and place does nothing.
    CoverSlot(platform::clock::Clock& clock, const RecordHandle::Setup* record)
        : m_artwork(new MusicArtworkView(clock, this))
    {
        setObjectName(record ? QStringLiteral("notch-detach-record") : QStringLiteral("music-cover"));
        if (record) {
            setAccessibleName(RecordHandle::placeTitle);
            m_handle = new RecordHandle(record->platform, record->controller, std::nullopt, this);
            presentAsButton(*this, [this] { place(); });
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
        // The fixed size comes first because it resizes the slot at once, and the rect() calls
        // below must already see the new size. The slot rounds to whole pixels while the artwork's
        // frame keeps the fraction: 89 high at 1.39 wide gives a 123.71 frame in a 124 pixel slot.
        setFixedSize(size.toSize());
        m_artwork->setFrame(size.width(), size.height());
        m_artwork->setGeometry(rect());
        m_artwork->setCornerRadius(radius);
        m_artwork->setAppearance(look);
        if (m_handle)
            m_handle->setGeometry(rect());
    }
    // Expects configure to have run first, so that the artwork and the handle already have their
    // geometry.
    void present(const std::optional<QByteArray>& artwork, bool playing, bool visible)
    {
        m_artwork->setData(artwork);
        m_artwork->setPlaying(playing);
        m_artwork->setOnScreen(visible);
        if (m_handle) {
            m_handle->setCover(artwork);
            // The handle covers the same rectangle as the artwork and must stay on top to receive
            // the mouse.
            m_handle->raise();
        }
    }

private:
    MusicArtworkView* m_artwork;
    RecordHandle* m_handle = nullptr;
};

// Clears the margins the style would add and returns the layout, so that a new one can be wrapped
// where it is created.
QBoxLayout* bare(QBoxLayout* layout, int spacing)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A player's column whose gaps give way when it is placed in less height than its rows and gaps
// take, so rows of fixed height (the transport's circles) keep theirs; with room enough it is a
// plain column.
class YieldingColumn final : public QVBoxLayout {
public:
    explicit YieldingColumn(int gap, QWidget* parent = nullptr) : QVBoxLayout(parent)
    {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(gap);
    }

    // What its gaps take with room enough.
    int gapsHeight() const { return std::max(0, int(shownRows().size()) - 1) * spacing(); }

    // Shares the height left over by the rows equally among the gaps. Three rows of 30 with a gap
    // of 14 want 118; placed in 100 they keep their 30 each, the gaps shrink to 5, and the rows
    // start at 0, 35 and 70.
    void setGeometry(const QRect& rect) override
    {
        const std::vector<QLayoutItem*> rows = shownRows();
        int needed = 0;
        for (QLayoutItem* row : rows)
            needed += rowHeight(*row, rect.width());
        const int gaps = int(rows.size()) - 1;
        // The plain column handles three cases: no gap to shrink, enough room for full gaps, and
        // rows that would not fit even with no gaps, where the rows themselves must give way.
        if (gaps <= 0 || needed + gaps * spacing() <= rect.height() || needed > rect.height()) {
            QVBoxLayout::setGeometry(rect);
            return;
        }
        // Calls the base of QVBoxLayout on purpose: it records the rectangle without distributing
        // the rows, which the loop below does.
        QLayout::setGeometry(rect);
        const double gap = double(rect.height() - needed) / gaps;
        // The position stays fractional and is rounded per row, so rounding errors do not add up:
        // rows of 30 with a gap of 2.5 start at 0, 33 and 65.
        double y = rect.top();
        for (QLayoutItem* row : rows) {
            const int height = rowHeight(*row, rect.width());
            QRect place(rect.left(), int(std::lround(y)), rect.width(), height);
            // This loop bypasses the box layout's own handling of alignment, so left-aligned rows
            // such as the status strip are held to their hinted width here. Other alignments get
            // the full width.
            if (row->alignment() & Qt::AlignLeft)
                place.setWidth(std::min(rect.width(), row->sizeHint().width()));
            row->setGeometry(place);
            y += height + gap;
        }
    }

private:
    // An item counts as empty when its widget is hidden, or when it is a layout with nothing shown
    // inside, so such rows get neither height nor gap.
    std::vector<QLayoutItem*> shownRows() const
    {
        std::vector<QLayoutItem*> rows;
        for (int i = 0; i < count(); ++i)
            if (!itemAt(i)->isEmpty())
                rows.push_back(itemAt(i));
        return rows;
    }
    // Wrapping labels need more height in a narrow column, so their height is asked for at the
    // actual width.
    static int rowHeight(QLayoutItem& row, int width)
    {
        return row.hasHeightForWidth() ? row.heightForWidth(width) : row.sizeHint().height();
    }
};

// Drops the sizes `layout` and the layouts inside it keep from their last pass.
void forgetSizes(QLayout& layout)
{
    for (int i = 0; i < layout.count(); ++i)
        if (QLayout* inner = layout.itemAt(i)->layout())
            forgetSizes(*inner);
    layout.invalidate();
}

// Puts `next` where `previous` stood in `layout` and deletes `previous`.
void replace(QBoxLayout& layout, QWidget* previous, QWidget* next, Qt::Alignment alignment = {})
{
    // The index must be read before the delete, which also takes the widget out of the layout. An
    // index of -1, for a null or unknown `previous`, appends `next` at the end.
    const int index = previous ? layout.indexOf(previous) : -1;
    delete previous;
    layout.insertWidget(index, next, 0, alignment);
}

} // namespace

// The side is the cover's height in every artwork style; coverSize widens it for full covers.
double MusicTile::coverSide(Form form)
{
    switch (form) {
    case Form::studio:
        return 106;
    case Form::graphite:
        return 89;
    case Form::dense:
        return 38;
    case Form::compact:
        return 50;
    case Form::full:
        break;
    }
    return 78;
}

// A full cover keeps the height and grows sideways: the full form gives 117 by 78, the studio form
// about 147 by 106. Other styles are square.
QSizeF MusicTile::coverSize(Form form, MusicArtworkStyle style)
{
    const double side = coverSide(form);
    if (style != MusicArtworkStyle::fullCover)
        return {side, side};
    const bool horizontal = form == Form::graphite || form == Form::studio;
    return {side * (horizontal ? 1.39 : 1.5), side};
}

double MusicTile::coverRadius(Form form)
{
    if (form == Form::graphite || form == Form::studio)
        return 7;
    return form == Form::full ? 13 : 9;
}

// The result also serves as the key by which configurePosition decides whether its control must be
// rebuilt, so a new width here leads to a new control.
std::optional<double> MusicTile::waveWidth(Form form, const MusicAppearance& look)
{
    if (!look.showsWaveform)
        return std::nullopt;
    if (form == Form::graphite || form == Form::studio)
        return 48;
    return form == Form::dense ? 38 : 68;
}

// Chooses the help, the button title and the action for each access state. An empty button title
// means that showSetup hides the button.
std::optional<MusicTile::Setup> MusicTile::setupFor(const PanelServices& services)
{
    using Action = Setup::Action;
    switch (services.musicAccess()) {
    case MusicAccess::connected:
        return std::nullopt;
    case MusicAccess::notConnected:
    case MusicAccess::needsConsent:
    case MusicAccess::notRunning: {
        const QString label = services.musicConnectionLabel();
        const qsizetype name = services.musicTitle(services.musicSource()).size();
        // The kept prefix is what the label has beyond the player's name: a label of 15 characters
        // with a name of 7 keeps 8. A label shorter than the name keeps 0 rather than a negative
        // count. This holds only while the name stands at the label's end.
        return Setup{services.musicHelp(), label, Action::connect, int(std::max<qsizetype>(0, label.size() - name))};
    }
    case MusicAccess::denied:
        // This desktop has no privacy settings to open yet: no button.
        return Setup{services.musicHelp(), QString(), Action::automationSettings};
    case MusicAccess::unavailable:
        // A download is offered only when Spotify is chosen and not installed; every other
        // unavailable case offers another connection attempt.
        if (services.musicSource() == MusicSource::spotify && !services.musicSourceInstalled())
            return Setup{services.musicHelp(), QStringLiteral("Get Spotify"), Action::download};
        return Setup{services.musicHelp(), QStringLiteral("Try Again"), Action::connect};
    }
    return std::nullopt;
}

// The symbol depends on the stream and the text on playback first, so a paused live stream keeps
// the radio symbol but reads "Paused".
MusicTile::Status MusicTile::statusFor(const NowPlaying& playback)
{
    const QString symbol =
        playback.isLiveStream ? QStringLiteral("dot.radiowaves.left.and.right") : QStringLiteral("waveform");
    if (!playback.isPlaying)
        return {symbol, QStringLiteral("Paused")};
    return {symbol, playback.isLiveStream ? QStringLiteral("Live Radio") : QStringLiteral("Playing")};
}

// The cover must exist before either player is built, since both builders place it. Both halves
// are then stacked between equal stretches, and the closing follow fills them and hides one, so
// the tile never starts with both in view.
MusicTile::MusicTile(PanelServices& services, platform::clock::Clock& clock, Form form,
    std::optional<MusicSurface> surface, bool visible, const RecordHandle::Setup* record, std::function<void()> engage,
    QWidget* parent)
    : QWidget(parent),
      m_services(&services),
      m_clock(clock),
      m_form(form),
      m_surface(surface),
      m_visible(visible),
      m_recordController(record ? record->controller : nullptr),
      m_engage(std::move(engage))
{
    setObjectName(QStringLiteral("music-tile-content"));
    auto* stack = bare(new QVBoxLayout(this), 0);
    m_cover = new CoverSlot(m_clock, record);
    buildSetup();
    if (horizontal())
        buildHorizontal();
    else
        buildStacked();
    stack->addStretch(1);
    stack->addWidget(m_setup);
    stack->addWidget(m_player);
    stack->addStretch(1);
    // One slot serves all these signals because follow reads the whole state again and does not
    // depend on which of them fired.
    for (auto signal : {&PanelServices::musicAccessChanged, &PanelServices::playbackChanged,
             &PanelServices::musicBusyChanged, &PanelServices::musicNoticeChanged, &PanelServices::musicSourceChanged})
        connect(&services, signal, this, &MusicTile::follow);
    // Only the tile's own surface is watched; a tile without a surface keeps the default look and
    // needs no signal.
    if (surface)
        connect(&services,
            *surface == MusicSurface::notch ? &PanelServices::notchMusicAppearanceChanged
                                            : &PanelServices::desktopMusicAppearanceChanged,
            this, &MusicTile::follow);
    follow();
}

MusicTile::~MusicTile() = default;

// Visibility is not pushed to the children directly: follow hands it to the cover, and to the
// position control and level bars when these are shown.
void MusicTile::setWindowVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    follow();
}

MusicAppearance MusicTile::look() const
{
    return m_surface && m_services ? m_services->musicAppearance(*m_surface) : MusicAppearance();
}

// Builds the prompt with empty texts. The row leaves its front free for the cover, which showSetup
// may move there.
void MusicTile::buildSetup()
{
    m_setup = new QWidget;
    m_setup->setObjectName(QStringLiteral("music-setup"));
    m_setupRow = bare(new QHBoxLayout(m_setup), 14);
    auto* column = bare(new QVBoxLayout, 10);
    m_help = new FittedLabel({}, {12}, FittedLabel::Ink::secondary, unlimitedLines);
    m_help->setObjectName(QStringLiteral("music-setup-help"));
    column->addWidget(m_help);
    m_setupButton = new ControlButton({}, true, false);
    m_setupButton->setObjectName(QStringLiteral("music-setup-button"));
    connect(m_setupButton, &QAbstractButton::clicked, this, [this] {
        // The callback runs before the services are checked, so the check still holds if the
        // callback ends their life.
        if (m_engage)
            m_engage();
        if (!m_services)
            return;
        // The action is read at the click, so this one connection follows whatever showSetup
        // stored last.
        switch (m_setupAction) {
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
    column->addWidget(m_setupButton, 0, Qt::AlignLeft);
    m_setupRow->addLayout(column, 1);
}

// Rows from the top: cover with texts, position when there is one, status strip, transport, notice
// and, in the full form, the disconnect button. configurePosition inserts at index 1 and so relies
// on the head being the first row.
void MusicTile::buildStacked()
{
    m_player = new QWidget;
    m_player->setObjectName(QStringLiteral("music-stacked-player"));
    auto* column = new YieldingColumn(dense() ? 5 : (compact() ? 8 : 14), m_player);
    // fitTitle casts m_rows to YieldingColumn without a check, so both builders must store one
    // here.
    m_positionColumn = m_rows = column;

    auto* head = bare(new QHBoxLayout, dense() ? 7 : 10);
    head->addStretch(1);
    // Set before placeCover runs, which compares against it to put the cover behind the leading
    // spacer.
    m_coverRow = head;
    auto* texts = bare(new QVBoxLayout, 3);
    m_title = new FittedLabel(
        {}, {dense() ? 11.0 : (compact() ? 13.0 : 22.0), QFont::DemiBold}, FittedLabel::Ink::primary, 2);
    m_title->setObjectName(QStringLiteral("music-title"));
    texts->addWidget(m_title);
    m_artist = new FittedLabel({}, {compact() ? 11.0 : 13.0}, FittedLabel::Ink::secondary);
    m_artist->setObjectName(QStringLiteral("music-artist"));
    texts->addWidget(m_artist);
    // The spacers share what the texts leave, so the pair stays centred.
    head->addLayout(texts);
    head->addStretch(1);
    column->addLayout(head);
    placeCover(head);

    auto* strip = new RoundedGround(RoundedGround::Role::hover, 6);
    strip->setObjectName(QStringLiteral("music-status"));
    strip->setFixedHeight(dense() ? 19 : 22);
    strip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_status = strip;
    m_statusRow = new QHBoxLayout(strip);
    m_statusRow->setContentsMargins(8, 0, 8, 0);
    m_statusRow->setSpacing(6);
    m_statusText = new InkText({}, {}, statusStyle, InkText::Ink::secondary);
    m_statusText->setGap(4);
    m_statusRow->addWidget(m_statusText);
    // The left alignment is what keeps the strip at its own width when YieldingColumn squeezes the
    // gaps.
    column->addWidget(strip, 0, Qt::AlignLeft);

    column->addWidget(makeTransport());
    m_notice = new FittedLabel({}, {caption2}, FittedLabel::Ink::secondary, 2);
    m_notice->setObjectName(QStringLiteral("music-notice"));
    column->addWidget(m_notice);
    // compact() holds for every form but the full one, so m_disconnect stays null in the others
    // and later uses must check it.
    if (!compact()) {
        m_disconnect = new ControlButton;
        m_disconnect->setObjectName(QStringLiteral("music-disconnect"));
        connect(m_disconnect, &QAbstractButton::clicked, this, [this] {
            if (m_services)
                m_services->disconnectMusic();
        });
        column->addWidget(m_disconnect, 0, Qt::AlignLeft);
    }
}

// Puts the cover on the left and one column on the right, with transport and status sharing a
// line. configurePosition looks up the artist line to find its place, so that label must be a
// direct item of this column.
void MusicTile::buildHorizontal()
{
    m_player = new QWidget;
    m_player->setObjectName(QStringLiteral("music-horizontal-player"));
    auto* row = bare(new QHBoxLayout(m_player), 14);
    m_coverRow = row;
    // Made without a parent because it is nested: the row adopts it below, whereas the stacked
    // column is the player's own layout.
    auto* column = new YieldingColumn(4);
    m_positionColumn = m_rows = column;

    auto* heading = new InkText(icon(Module::music), QStringLiteral("Now Playing"), statusStyle);
    heading->setColor(Finish::grey(0.67));
    heading->setGap(4);
    column->addWidget(heading, 0, Qt::AlignLeft);
    m_title =
        new FittedLabel({}, {m_form == Form::studio ? 25.0 : 16.0, QFont::DemiBold, Fonts::Design::standard, -0.35},
            FittedLabel::Ink::primary, 2);
    m_title->setObjectName(QStringLiteral("music-title"));
    column->addWidget(m_title);
    m_artist = new FittedLabel({}, {11}, FittedLabel::Ink::secondary);
    m_artist->setObjectName(QStringLiteral("music-artist"));
    column->addWidget(m_artist);

    auto* controls = bare(new QHBoxLayout, 5);
    controls->addWidget(makeTransport());
    controls->addStretch(1);
    m_status = new QWidget;
    m_status->setObjectName(QStringLiteral("music-status"));
    m_statusRow = bare(new QHBoxLayout(m_status), 6);
    m_statusText = new InkText({}, {}, statusStyle);
    m_statusText->setColor(Finish::grey(0.68));
    m_statusRow->addWidget(m_statusText);
    controls->addWidget(m_status);
    column->addLayout(controls);
    m_notice = new FittedLabel({}, {caption2}, FittedLabel::Ink::secondary, 1);
    m_notice->setObjectName(QStringLiteral("music-notice"));
    column->addWidget(m_notice);
    row->addLayout(column, 1);
    placeCover(row);
}

// Returns the frame with an empty row; configureTransport adds the buttons on the first reading
// and can replace them later without touching the frame or its menu.
QWidget* MusicTile::makeTransport()
{
    auto* frame = new MenuFrame([this](QWidget* parent) { return transportMenu(parent); });
    frame->setObjectName(QStringLiteral("music-transport"));
    m_transportRow = bare(new QHBoxLayout(frame), 0);
    return frame;
}

// The single entry for updates. The null check here covers showSetup, showPlayer and the configure
// methods, which use m_services without checking it again.
void MusicTile::follow()
{
    if (!m_services)
        return;
    if (const std::optional<Setup> s = setupFor(*m_services)) {
        showSetup(*s);
        m_player->hide();
        m_setup->show();
    } else {
        showPlayer(m_services->playback());
        m_setup->hide();
        m_player->show();
    }
}

void MusicTile::showSetup(const Setup& s)
{
    // Only a horizontal tile with a record controller keeps its cover beside the prompt, without
    // artwork, so that the record can still be placed while no player is connected. Otherwise the
    // cover stays in the hidden player.
    const bool withCover = horizontal() && m_recordController;
    if (withCover) {
        placeCover(m_setupRow);
        configureCover(std::nullopt);
    }
    m_help->setText(s.help);
    m_setupButton->setText(s.button);
    m_setupButton->setKeptPrefix(s.keptPrefix);
    m_setupButton->setVisible(!s.button.isEmpty());
    m_setupButton->setEnabled(!m_services->musicBusy());
    m_setupAction = s.action;
}

// Takes the cover back from the setup row if it went there, then sets each view from the reading.
// A missing artist hides its line, so the column gives it no gap.
void MusicTile::showPlayer(const NowPlaying& playback)
{
    placeCover(m_coverRow);
    configureCover(playback.artwork);
    const QString shown = playback.title.value_or(QStringLiteral("Nothing playing"));
    m_title->setText(shown);
    if (horizontal())
        m_title->setToolTip(shown);
    m_artist->setText(playback.artist.value_or(QString()));
    m_artist->setVisible(playback.artist.has_value());

    configurePosition(playback.duration.has_value());
    // Position and status never show together: a duration brings the position, a radio stream with
    // a title but no duration brings the status, and with neither title, duration nor playback
    // both stay hidden.
    const bool status = !playback.duration && (playback.title || playback.isPlaying);
    if (horizontal()) {
        m_statusText->setText(playback.isPlaying ? QStringLiteral("Playing") : QStringLiteral("Paused"));
    } else {
        const Status s = statusFor(playback);
        m_statusText->set(s.symbol, s.text);
    }
    m_status->setVisible(status);
    configureSignal(status);
    configureTransport();

    const std::optional<QString>& notice = m_services->musicNotice();
    m_notice->setText(notice.value_or(QString()));
    m_notice->setVisible(notice.has_value());
    if (m_disconnect)
        m_disconnect->setText(QStringLiteral("Disconnect ") + m_services->musicTitle(m_services->musicSource()));
    // Comes last because the texts and the visibility set above decide how much height the rows
    // need.
    fitTitle();
}

void MusicTile::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitTitle();
}

void MusicTile::fitTitle()
{
    // The title keeps its second line while every row still fits once the gaps have given way;
    // otherwise it takes one, so the rows under it keep their height.
    m_title->setMaximumHeight(QWIDGETSIZE_MAX);
    forgetSizes(*m_player->layout());
    // Measures the rows with their gaps counted as zero. In a stacked player, a total of 250 with
    // 42 of gaps needs 208, so a tile 200 high cuts the title while one 210 high keeps both lines.
    // The tile's width stands for the player's because the outer layout has no margins.
    const int wanted =
        m_player->layout()->totalHeightForWidth(width()) - static_cast<YieldingColumn*>(m_rows)->gapsHeight();
    if (wanted > height())
        m_title->setMaximumHeight(m_title->sizeHint().height());
}

// Does nothing when the cover is already in `row`, so repeated readings leave the layout alone.
// m_coverHolder must name the row that really holds the cover, as the removal relies on it.
void MusicTile::placeCover(QBoxLayout* row)
{
    if (m_coverHolder == row)
        return;
    if (m_coverHolder)
        m_coverHolder->removeWidget(m_cover);
    // The stacked head starts with a spacer that keeps the pair centred.
    row->insertWidget(row == m_coverRow && !horizontal() ? 1 : 0, m_cover, 0, Qt::AlignVCenter);
    m_coverHolder = row;
}

void MusicTile::configureCover(const std::optional<QByteArray>& artwork)
{
    const MusicAppearance l = look();
    // m_cover is declared as a plain widget because CoverSlot is local to this file; the
    // constructor stores nothing else in it.
    auto* slot = static_cast<CoverSlot*>(m_cover);
    slot->configure(coverSize(m_form, l.style), coverRadius(m_form), l);
    slot->present(artwork, m_services->playback().isPlaying, m_visible);
}

// Makes the control on the first reading with a duration and then keeps it, hidden while there is
// none. Only a changed wave width forces a new one: switching the waveform off in the full form
// goes from 68 to none. Other changes of the look are applied to the existing control.
void MusicTile::configurePosition(bool shown)
{
    const MusicAppearance l = look();
    if (shown && (!m_position || m_position->waveWidth() != waveWidth(m_form, l))) {
        auto* control = new PlaybackPositionControl(*m_services, m_clock, compact(), waveWidth(m_form, l), l);
        // Under the texts: after the stacked head, or after the horizontal artist line.
        if (m_position)
            replace(*m_positionColumn, m_position, control);
        else
            m_positionColumn->insertWidget(horizontal() ? m_positionColumn->indexOf(m_artist) + 1 : 1, control);
        m_position = control;
    }
    if (!m_position)
        return;
    if (shown) {
        m_position->setAppearance(l);
        m_position->setOnScreen(m_visible);
    }
    m_position->setVisible(shown);
}

void MusicTile::configureTransport()
{
    // The dense form never gets the extra buttons, whatever the look says.
    const bool extra = look().showsExtraControls && !dense();
    // Readings arrive often, so the existing buttons are kept unless the set of buttons itself
    // changes.
    if (m_controls && extra == m_controlsExtra)
        return;
    auto* controls =
        new MusicPlaybackControls(*m_services, m_clock, extra, m_form != Form::studio, QStringLiteral("music"));
    if (m_controls) {
        // The new buttons take the old index, so the stretches added on the first pass still
        // centre them.
        replace(*m_transportRow, m_controls, controls);
    } else {
        // Centred but in the horizontal player.
        const bool centred = !horizontal();
        if (centred)
            m_transportRow->addStretch(1);
        m_transportRow->addWidget(controls);
        if (centred)
            m_transportRow->addStretch(1);
    }
    m_controls = controls;
    m_controlsExtra = extra;
}

// The bars are made when first needed, sized once for the form, and afterwards only hidden or
// updated.
void MusicTile::configureSignal(bool shown)
{
    const MusicAppearance l = look();
    shown = shown && l.showsWaveform;
    if (shown && !m_signal) {
        m_signal = new MusicSignalView(*m_services, m_clock, l, m_visible);
        m_signal->setFixedSize(horizontal() ? QSize(46, 12) : (dense() ? QSize(44, 12) : QSize(86, 16)));
        m_statusRow->addWidget(m_signal);
    }
    if (!m_signal)
        return;
    if (shown) {
        m_signal->setAppearance(l);
        m_signal->setSurfaceVisible(m_visible);
    }
    m_signal->setVisible(shown);
}

// The caller owns the result through `parent`. Titles are read when the menu is made, so each
// opening names the current player; without services the menu is empty.
QMenu* MusicTile::transportMenu(QWidget* parent) const
{
    auto* menu = new QMenu(parent);
    if (!m_services)
        return menu;
    // The menu can outlast the services, so the actions hold a guarded pointer and do nothing once
    // it is null.
    const QPointer<PanelServices> services = m_services;
    QObject::connect(menu->addAction(QStringLiteral("Open ")
                         + Text::literalMnemonics(services->musicTitle(services->musicSource()))),
        &QAction::triggered, menu, [services] {
            if (services)
                services->openMusicPlayer();
        });
    QObject::connect(menu->addAction(QStringLiteral("Copy Song Details")), &QAction::triggered, menu, [services] {
        if (services)
            services->copyMusicDetails();
    });
    return menu;
}

} // namespace vesk
