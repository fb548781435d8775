/*
 * Puts the notch's settings on screen as a column of controls and keeps those controls in step
 * with the stored values. A user's action runs a handler that writes to the panel's parts:
 * display, modules, hover, glances and artwork go through the desk's perform(), while background
 * style, tint and picture go straight to NotchBackdrops. The controls are not the record of
 * anything: follow() reads the stored values back into them, at the end of construction and on
 * each connected change signal. A background choice can detour through a file dialog, of which one
 * at a time is open.
 */
#include "app/mydesk/NotchInspector.h"

#include "app/music/MusicAppearance.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/MyDeskView.h"
#include "app/notch/NotchBackdrop.h"
#include "app/notch/NotchBackdrops.h"
#include "app/notch/NotchGlances.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/PanelDisplay.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/shell/PanelFileDialog.h"
#include "app/shell/VeskModel.h"
#include "shared/Json.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/Fonts.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

// The swatches stand from left to right in this order. Each swatch carries its own tint, so no
// handler depends on a position here.
constexpr std::array tints{
    NotchTint::violet, NotchTint::ocean, NotchTint::forest, NotchTint::ember, NotchTint::rose, NotchTint::gold};
// Segment titles, the index sent by the control and the index selected in follow() all rely on
// this order: index 2 is glass and index 3 is picture. Reorder or extend it here and all three
// stay in step.
constexpr std::array styles{NotchBackdrop::black, NotchBackdrop::tint, NotchBackdrop::glass, NotchBackdrop::picture};

// A 22-point circle of the family's two colours, ringed while it is the current family.
class Swatch final : public QAbstractButton {
public:
    // A checkable button flips its own checked state on a click, even when it was already the
    // current one. The clicked handler therefore calls follow() to set the ring from the stored
    // tint.
    Swatch(NotchTint tint, QWidget* parent) : QAbstractButton(parent), m_tint(tint)
    {
        setAccessibleName(title(tint));
        setToolTip(title(tint));
        setCheckable(true);
        // The 22-point face needs 3 points on every side for the ring: 3 + 22 + 3 = 28. A change
        // to one of these sizes has to be carried into paintEvent().
        setFixedSize(28, 28);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF face(3, 3, 22, 22);
        const auto [first, second] = colors(m_tint);
        QLinearGradient fill(face.topLeft(), face.bottomRight());
        fill.setColorAt(0, first);
        fill.setColorAt(1, second);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(face);
        if (isChecked()) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Finish::text(ViewEnvironment::of(this).scheme), 2));
            // A 2-point pen is centred on its path, so with an inset of 1 the ring covers points 0
            // to 2 from the edge. The face begins at 3, which leaves a 1-point gap, and nothing is
            // cut off at the widget's border.
            painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    NotchTint m_tint;
};

} // namespace

NotchInspector::NotchInspector(MyDeskView& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("desk-notch-inspector"));
    QuickPanelController& panel = desk.panel();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    m_display = new QComboBox;
    m_display->setObjectName(QStringLiteral("desk-notch-display"));
    m_display->setAccessibleName(QStringLiteral("Display"));
    for (const PanelDisplay each : panelDisplay::all)
        m_display->addItem(panelDisplay::title(each));
    // QComboBox emits activated for a user's choice but not for setCurrentIndex(), so follow() can
    // set the row without causing another desk change. The index is valid for panelDisplay::all
    // because the rows were added in that order.
    connect(m_display, &QComboBox::activated, this, [this](int index) {
        const PanelDisplay display = panelDisplay::all[std::size_t(index)];
        // The chosen value is copied into the change, so the change holds no reference to this
        // handler's locals.
        m_desk.perform([this, display] { m_desk.panel().placement().setDisplay(display); });
    });
    column->addWidget(deskKit::field(QStringLiteral("Display"), m_display, this));

    auto* checks = new QWidget(this);
    auto* checkColumn = new QVBoxLayout(checks);
    checkColumn->setContentsMargins(0, 0, 0, 0);
    checkColumn->setSpacing(6);
    for (const Module module : modules::panelModules) {
        auto* check = new QCheckBox(panelTitle(module), checks);
        check->setObjectName(QStringLiteral("desk-notch-module-") + rawText(module));
        // Every click toggles the module; the box then shows what the layout holds.
        connect(check, &QCheckBox::clicked, this,
            [this, module] { m_desk.perform([this, module] { m_desk.panel().layouts().toggleModule(module); }); });
        checkColumn->addWidget(check);
        // follow() walks this map to set the ticks, so a box that is not entered here would keep
        // whatever state its last click gave it.
        m_modules[module] = check;
    }
    column->addWidget(checks);

    auto* background = new QWidget;
    auto* backgroundColumn = new QVBoxLayout(background);
    backgroundColumn->setContentsMargins(0, 0, 0, 0);
    backgroundColumn->setSpacing(10);
    QStringList styleTitles;
    for (const NotchBackdrop each : styles)
        styleTitles << title(each);
    m_backdrop = new SegmentedControl(styleTitles, deskKit::segments, background);
    m_backdrop->setObjectName(QStringLiteral("notch-backdrop"));
    m_backdrop->setAccessibleName(QStringLiteral("Background"));
    // Handlers in the background group skip perform() and call follow() themselves at the end, so
    // the controls are put right even where the setting did not change.
    connect(m_backdrop, &SegmentedControl::chosen, this, [this](int index) {
        const NotchBackdrop style = styles[std::size_t(index)];
        NotchBackdrops& backdrops = m_desk.panel().backdrops();
        // Without a stored picture, "Picture" asks for one first.
        if (style == NotchBackdrop::picture && !backdrops.backdropPicture())
            openChooser();
        else
            backdrops.setBackdrop(style);
        // When the chooser was opened instead, the stored style is still the old one. This puts
        // the segments back on it, and a cancelled dialog then leaves nothing to undo.
        follow();
    });
    backgroundColumn->addWidget(m_backdrop);
    m_swatches = new QWidget(background);
    m_swatches->setObjectName(QStringLiteral("notch-tints"));
    auto* swatchRow = new QHBoxLayout(m_swatches);
    swatchRow->setContentsMargins(0, 0, 0, 0);
    // With a spacing of 2 and 3 empty points inside each neighbouring swatch, the faces appear 3 +
    // 2 + 3 = 8 points apart.
    swatchRow->setSpacing(8 - 6); // the rings stand 3 points outside each swatch
    for (const NotchTint tint : tints) {
        auto* swatch = new Swatch(tint, m_swatches);
        // follow() finds the current swatch by this name, so the prefix and rawText() must stay
        // the same in both places.
        swatch->setObjectName(QStringLiteral("notch-tint-") + rawText(tint));
        connect(swatch, &QAbstractButton::clicked, this, [this, tint] {
            m_desk.panel().backdrops().setBackdropTint(tint);
            // Clicking the tint already in use has just unchecked its swatch and may change
            // nothing in the store, so the ring is restored here rather than left to a change
            // signal.
            follow();
        });
        swatchRow->addWidget(swatch);
    }
    swatchRow->addStretch(1);
    backgroundColumn->addWidget(m_swatches);
    m_choose = new ControlButton(QStringLiteral("Choose Picture…"), false, false, background);
    m_choose->setObjectName(QStringLiteral("notch-choose-picture"));
    // Unlike the "Picture" segment, the button opens the chooser even when a picture is stored,
    // which is how that picture is replaced.
    connect(m_choose, &QAbstractButton::clicked, this, &NotchInspector::openChooser);
    backgroundColumn->addWidget(m_choose, 0, Qt::AlignLeft);
    m_glass = deskKit::caption(
        QStringLiteral("Frosted glass: your desktop shows through, blurred where the compositor can."), background);
    backgroundColumn->addWidget(m_glass);
    column->addWidget(deskKit::field(QStringLiteral("Background"), background, this));

    m_more = new DeskDisclosure(QStringLiteral("More options"), this);
    // Whether the section is open is kept by the desk, not here. The toggle goes to setAdvanced()
    // and comes back through advancedChanged to follow(). PetInspector uses the same flag, so on
    // one desk both sections open and close together.
    connect(m_more, &DeskDisclosure::toggled, &desk, &MyDeskView::setAdvanced);
    m_hover = new QCheckBox(QStringLiteral("Open on hover"), m_more);
    m_hover->setObjectName(QStringLiteral("settings-hover"));
    // clicked carries the box's new state and is not emitted by setChecked(), so the refresh in
    // follow() does not write the setting again.
    connect(m_hover, &QCheckBox::clicked, this,
        [this](bool on) { m_desk.perform([this, on] { m_desk.panel().placement().setOpensOnHover(on); }); });
    m_more->content().addWidget(m_hover);
    m_glances = new QCheckBox(QStringLiteral("Track and volume changes"), m_more);
    m_glances->setObjectName(QStringLiteral("settings-notch-glances"));
    connect(m_glances, &QCheckBox::clicked, this,
        [this](bool on) { m_desk.perform([this, on] { m_desk.panel().glances().setShowsGlances(on); }); });
    m_more->content().addWidget(m_glances);
    auto* artworkRow = new QHBoxLayout;
    artworkRow->setSpacing(8);
    artworkRow->addWidget(deskKit::label(QStringLiteral("Music artwork"), Fonts::font(13), false, m_more));
    m_artwork = new QComboBox(m_more);
    m_artwork->setAccessibleName(QStringLiteral("Music artwork"));
    for (const MusicArtworkStyle style : Music::allArtworkStyles)
        m_artwork->addItem(Music::title(style));
    connect(m_artwork, &QComboBox::activated, this, [this](int index) {
        const MusicArtworkStyle style = Music::allArtworkStyles[std::size_t(index)];
        // The whole notch look is read, one field is replaced and the look is written back, so its
        // other fields keep their values. Reading inside the change, not before it, takes the look
        // as it is when the change runs.
        m_desk.perform([this, style] {
            PanelServices& services = m_desk.model().services();
            MusicAppearance look = services.musicAppearance(MusicSurface::notch);
            look.style = style;
            services.setMusicAppearance(look, MusicSurface::notch);
        });
    });
    artworkRow->addWidget(m_artwork, 1);
    m_more->content().addLayout(artworkRow);
    m_more->content().addWidget(
        deskKit::caption(QStringLiteral("Hover to open. Click to keep the controls open while you use them."), m_more));
    column->addWidget(m_more);

    connect(&panel.backdrops(), &NotchBackdrops::backdropChanged, this, &NotchInspector::follow);
    connect(&panel.glances(), &NotchGlances::showsGlancesChanged, this, &NotchInspector::follow);
    connect(&desk.model().services(), &PanelServices::notchMusicAppearanceChanged, this, &NotchInspector::follow);
    connect(&desk, &MyDeskView::advancedChanged, this, &NotchInspector::follow);
    // Display, modules and hover have no signal of their own connected here, so their controls
    // depend on this one to be refreshed.
    connect(&desk, &MyDeskView::changed, this, &NotchInspector::follow);
    // This has to come last: follow() dereferences every control made above without checking for
    // null.
    follow();
}

// Reached from the "Picture" segment when no picture is stored and from the button. It returns at
// once, and the chosen path arrives later through fileSelected.
void NotchInspector::openChooser()
{
    // A second request brings the open dialog forward instead of stacking another. The QPointer
    // turns null when the dialog is destroyed, so no code has to reset it.
    if (m_chooser) {
        m_chooser->raise();
        return;
    }
    auto* dialog = new QFileDialog(window(), QStringLiteral("Choose a picture for the notch background"));
    dialog->setObjectName(QStringLiteral("notch-picture-chooser"));
    // The dialog is destroyed on closing, which clears m_chooser and lets the next request build a
    // fresh one.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.heic *.webp *.gif *.bmp *.tif *.tiff)"));
    PanelFileDialog::prepare(*dialog, m_desk.defaults());
    // Only the window that owns the dialog, and that window's parents, are blocked; other windows
    // of the program stay usable.
    dialog->setWindowModality(Qt::WindowModal);
    QPointer<NotchInspector> self(this);
    // Cancelling emits no fileSelected, so the stored picture and style stay as they were.
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self)
            self->m_desk.panel().backdrops().choosePicture(path);
    });
    m_chooser = dialog;
    dialog->open();
}

// Copies the stored values into the controls and writes no setting itself, so any signal may call
// it, in any order and repeatedly.
void NotchInspector::follow()
{
    QuickPanelController& panel = m_desk.panel();
    m_display->setCurrentIndex(deskKit::indexOf(panelDisplay::all, panel.placement().display()));
    // The layout is held in a local because modules below is a reference into it and has to stay
    // valid through the loop.
    const PanelLayout layout = panel.layouts().layout();
    const auto& modules = layout.modules();
    for (auto& [module, check] : m_modules)
        check->setChecked(std::find(modules.begin(), modules.end(), module) != modules.end());
    const NotchBackdrop style = panel.backdrops().backdrop();
    m_backdrop->setSelected(deskKit::indexOf(styles, style));
    // At most one of the three extras shows at a time; with the black style all three are hidden.
    m_swatches->setVisible(style == NotchBackdrop::tint);
    m_choose->setVisible(style == NotchBackdrop::picture);
    m_glass->setVisible(style == NotchBackdrop::glass);
    const NotchTint tint = panel.backdrops().backdropTint();
    // Every swatch is visited, so the old ring is cleared in the same pass that sets the new one.
    for (auto* swatch : m_swatches->findChildren<QAbstractButton*>())
        swatch->setChecked(swatch->objectName() == QStringLiteral("notch-tint-") + rawText(tint));
    m_more->setExpanded(m_desk.advanced());
    m_hover->setChecked(panel.placement().opensOnHover());
    m_glances->setChecked(panel.glances().showsGlances());
    m_artwork->setCurrentIndex(deskKit::indexOf(
        Music::allArtworkStyles, m_desk.model().services().musicAppearance(MusicSurface::notch).style));
}

} // namespace vesk
