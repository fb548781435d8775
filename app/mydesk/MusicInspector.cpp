/*
 * Builds the player's controls once, then lets data run in a circle. A user's choice goes through
 * MyDeskView::perform to the player or the panel services, their signals come back to follow(),
 * and follow() sets the controls again from the stored state. The controls hold no state of their
 * own that matters, so undo, redo or a change made elsewhere shows up the same way as a click
 * here. Look edits share one path, editLook(), which rewrites the whole desktop appearance with
 * one part changed.
 */
#include "app/mydesk/MusicInspector.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/music/MusicAccess.h"
#include "app/music/MusicAppearance.h"
#include "shared/MusicSource.h"
#include "app/music/MusicSpectrum.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/shell/VeskModel.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"
#include "shared/design/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Puts the title and control in one row widget, so hiding the row hides both; follow() relies on
// this for the artwork picker. The combo boxes arrive without a parent, and the row becomes their
// owner. Stretch 1 gives the control the width the label leaves.
QWidget* labelled(const QString& title, QWidget* control, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(deskKit::label(title, Fonts::font(13), false, row));
    control->setParent(row);
    layout->addWidget(control, 1);
    return row;
}

} // namespace

// The comparison is exact: 1.0 gives segment 1, while 0.9 matches no entry and gives none, so the
// picker shows no segment rather than the nearest one. The loop bound of 3 has to stay equal to
// the number of entries in sizes.
std::optional<int> MusicInspector::sizeSegment(double scale)
{
    for (int i = 0; i < 3; ++i)
        if (scale == sizes[i])
            return i;
    return std::nullopt;
}

MusicInspector::MusicInspector(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("desk-music-inspector"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);

    m_layout = new QComboBox;
    m_layout->setObjectName(QStringLiteral("desk-player-layout"));
    m_layout->setAccessibleName(QStringLiteral("Layout"));
    // An item's position is its index in presentations, which the activated handler uses to get
    // the layout back. Its data is the raw text, which follow() uses to find the item. Both
    // lookups need the list filled in this order with nothing inserted.
    for (const DesktopMusicLayout layout : desktopMusicLayouts::presentations)
        m_layout->addItem(title(layout), rawText(layout));
    // QComboBox::activated fires for a user's choice only, not for setCurrentIndex. That lets
    // follow() set the picker without starting another desk change.
    connect(m_layout, &QComboBox::activated, this, [this](int index) {
        const DesktopMusicLayout layout = desktopMusicLayouts::presentations[std::size_t(index)];
        m_desk.perform([this, layout] { m_desk.player().setLayout(layout); });
    });
    column->addWidget(deskKit::field(QStringLiteral("Layout"), m_layout, this));

    m_size = new SegmentedControl(
        {QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")}, deskKit::segments);
    m_size->setObjectName(QStringLiteral("desk-size"));
    m_size->setAccessibleName(QStringLiteral("Size"));
    connect(m_size, &SegmentedControl::chosen, this, [this](int index) {
        // The segments stand in the order of sizes: index 0 gives 0.8, 1 gives 1.0 and 2 gives
        // 1.2. A new segment needs an entry in sizes and a wider loop in sizeSegment().
        const double scale = sizes[index];
        m_desk.perform([this, scale] { m_desk.player().setScale(scale); });
    });
    column->addWidget(deskKit::field(QStringLiteral("Size"), m_size, this));

    m_more = new DeskDisclosure(QStringLiteral("More options"), this);
    m_more->setObjectName(QStringLiteral("desk-more-options"));
    // The open state lives in the page, not in the disclosure. setAdvanced() ignores a value it
    // already has, so the setExpanded() call in follow() cannot keep the round going.
    connect(m_more, &DeskDisclosure::toggled, &desk, &MyDeskView::setAdvanced);
    m_artwork = new QComboBox;
    m_artwork->setAccessibleName(QStringLiteral("Artwork"));
    for (const MusicArtworkStyle style : Music::allArtworkStyles)
        m_artwork->addItem(Music::title(style));
    connect(m_artwork, &QComboBox::activated, this, [this](int index) {
        const MusicArtworkStyle style = Music::allArtworkStyles[std::size_t(index)];
        editLook([style](MusicAppearance& look) { look.style = style; });
    });
    m_artworkRow = labelled(QStringLiteral("Artwork"), m_artwork, this);
    m_more->content().addWidget(m_artworkRow);
    m_moving = new QCheckBox(QStringLiteral("Moving artwork"), this);
    // As with the combo boxes, clicked answers the user only; setChecked() in follow() does not
    // raise it. With toggled instead, every refresh that changed the box would be recorded as an
    // edit.
    connect(m_moving, &QCheckBox::clicked, this,
        [this](bool on) { editLook([on](MusicAppearance& look) { look.movesArtwork = on; }); });
    m_more->content().addWidget(m_moving);
    m_extras = new QCheckBox(QStringLiteral("Shuffle & repeat"), this);
    connect(m_extras, &QCheckBox::clicked, this,
        [this](bool on) { editLook([on](MusicAppearance& look) { look.showsExtraControls = on; }); });
    m_more->content().addWidget(m_extras);
    m_visualizer = new QComboBox;
    m_visualizer->setAccessibleName(QStringLiteral("Visualizer"));
    for (const MusicSignalStyle style : Music::allSignalStyles)
        m_visualizer->addItem(Music::title(style));
    // Without spectrum support the third entry stays in the list but cannot be picked. The fixed
    // index 2 depends on the order of Music::allSignalStyles. setCurrentIndex() ignores the
    // disabled flag, so a stored look with that style is still shown as the current one.
    if (!MusicSpectrum::isSupported())
        if (auto* items = qobject_cast<QStandardItemModel*>(m_visualizer->model()))
            items->item(2)->setEnabled(false);
    connect(m_visualizer, &QComboBox::activated, this, [this](int index) {
        const MusicSignalStyle style = Music::allSignalStyles[std::size_t(index)];
        editLook([style](MusicAppearance& look) { look.setVisualization(style); });
    });
    m_more->content().addWidget(labelled(QStringLiteral("Visualizer"), m_visualizer, this));
    m_more->content().addWidget(deskKit::caption(
        QStringLiteral("Audio spectrum listens to the player through the sound server. No audio is saved."), this));
    column->addWidget(m_more);

    // The button and its caption share this container so that follow() can hide them together
    // through the button's parent.
    auto* connecting = new QWidget(this);
    auto* connectColumn = new QVBoxLayout(connecting);
    connectColumn->setContentsMargins(0, 0, 0, 0);
    connectColumn->setSpacing(8);
    m_connect = new ControlButton(QStringLiteral("Connect a music player…"), false, false, connecting);
    m_connect->setObjectName(QStringLiteral("desk-connect-music"));
    connect(m_connect, &QAbstractButton::clicked, this, [this] { m_desk.panel().open(Module::music); });
    connectColumn->addWidget(m_connect, 0, Qt::AlignLeft);
    m_connectCaption = deskKit::caption({}, connecting);
    connectColumn->addWidget(m_connectCaption);
    column->addWidget(connecting);

    PanelServices& services = desk.model().services();
    // The player's own layout and scale signals are not connected here. They reach follow()
    // through MyDeskView::changed, which the page sends once for a burst of them.
    connect(&services, &PanelServices::desktopMusicAppearanceChanged, this, &MusicInspector::follow);
    connect(&services, &PanelServices::musicAccessChanged, this, &MusicInspector::follow);
    connect(&services, &PanelServices::musicSourceChanged, this, &MusicInspector::follow);
    connect(&desk, &MyDeskView::advancedChanged, this, &MusicInspector::follow);
    connect(&desk, &MyDeskView::changed, this, &MusicInspector::follow);
    follow();
}

// The closure keeps its own copy of the change and reads the look only when it runs, so fields
// changed by other edits in the meantime are kept. After writing, it reads the look back, because
// a difference is how it learns that the write did not hold.
void MusicInspector::editLook(const std::function<void(MusicAppearance&)>& change)
{
    m_desk.perform([this, change] {
        PanelServices& services = m_desk.model().services();
        MusicAppearance look = services.musicAppearance(MusicSurface::desktop);
        change(look);
        services.setMusicAppearance(look, MusicSurface::desktop);
        // The look is written into the player's store; a refused write is the player's issue.
        if (services.musicAppearance(MusicSurface::desktop) != look)
            m_desk.player().reportSaveFailure();
    });
}

// Reads everything afresh, so it can run after any signal, in any order and any number of times.
void MusicInspector::follow()
{
    DesktopMusicController& player = m_desk.player();
    PanelServices& services = m_desk.model().services();
    const MusicAppearance look = services.musicAppearance(MusicSurface::desktop);
    // A layout that is not among the items makes findData return -1, which leaves the picker
    // without a selection.
    m_layout->setCurrentIndex(m_layout->findData(rawText(player.layout())));
    m_size->setSelected(sizeSegment(player.scale()));
    m_more->setExpanded(m_desk.advanced());
    // The sleeve layout hides both artwork controls but leaves their stored values alone, so they
    // return unchanged with another layout.
    const bool sleeve = player.layout() == DesktopMusicLayout::sleeve;
    m_artworkRow->setVisible(!sleeve);
    m_moving->setVisible(!sleeve);
    m_artwork->setCurrentIndex(int(std::find(Music::allArtworkStyles.begin(), Music::allArtworkStyles.end(), look.style)
        - Music::allArtworkStyles.begin()));
    m_moving->setChecked(look.movesArtwork);
    m_extras->setChecked(look.showsExtraControls);
    const MusicSignalStyle shown = look.visualization();
    m_visualizer->setCurrentIndex(int(std::find(Music::allSignalStyles.begin(), Music::allSignalStyles.end(), shown)
        - Music::allSignalStyles.begin()));
    const bool connected = services.musicAccess() == MusicAccess::connected;
    // The parent is the container made in the constructor, so the caption goes with the button.
    m_connect->parentWidget()->setVisible(!connected);
    m_connectCaption->setText(QStringLiteral("Choose ") + services.musicTitle(MusicSource::appleMusic)
        + QStringLiteral(" or Spotify when you’re ready to listen."));
}

} // namespace vesk
