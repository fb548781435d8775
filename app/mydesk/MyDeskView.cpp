/*
 * Holds the page together: it owns the widgets, passes desk edits to the history and turns outside
 * signals into one changed() signal for its pieces. The dashboard keeps the editing flag and
 * chosen surface, and the owners (panel, player, bar, pet) keep the desk state, so the page asks
 * them each time instead of caching answers. What it does keep is view state: the selected
 * display, the open group, the dials flag, the window height and the arrangement. Owner signals
 * are gathered into one posted refresh(), which sets the mode and layout before it emits
 * changed().
 */
#include "app/mydesk/MyDeskView.h"

#include "app/bar/DesktopBarConfiguration.h"
#include "app/bar/DesktopBarController.h"
#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardPage.h"
#include "app/dashboard/PlainButton.h"
#include "app/desk/DeskWindowPlacement.h"
#include "app/desk/SmartLayoutNoticeView.h"
#include "app/desktop-music/DesktopMusicController.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/mydesk/DeskInspectorFrame.h"
#include "app/mydesk/DeskInspectorKit.h"
#include "app/mydesk/DeskPreview.h"
#include "app/mydesk/DeskPreviewBlock.h"
#include "app/mydesk/DeskSurfaceCards.h"
#include "app/mydesk/OverviewDials.h"
#include "app/music/MusicAppearance.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/NotchPlacement.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/PanelServices.h"
#include "app/pet/CompanionDestination.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"
#include "platform/executor/Executor.h"
#include "platform/screens/Screens.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"
#include "shared/design/InkText.h"
#include "shared/design/ViewEnvironment.h"

#include <QBoxLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

// Height is what the window leaves after a fixed allowance, held within a floor and a cap. For the
// default window of 760, overview gives 760 - 460 = 300, while narrow gives 330 and is capped at
// 250. A window of 560 gives the floors, 190 and 170. Wide stays at 350 whatever the height.
double MyDeskView::previewMaximum(Arrangement arrangement, double windowHeight)
{
    switch (arrangement) {
    case Arrangement::wide:
        return 350;
    case Arrangement::narrow:
        return std::max(170.0, std::min(250.0, windowHeight - 430));
    case Arrangement::overview:
        return std::max(190.0, std::min(380.0, windowHeight - 460));
    }
    return 350;
}

MyDeskView::MyDeskView(VeskModel& model, QuickPanelController& panel, DesktopMusicController& player,
    DeskEditHistory& history, Dashboard& dashboard, std::function<void()> add, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_panel(panel),
      m_player(player),
      m_history(history),
      m_dashboard(dashboard),
      m_add(std::move(add))
{
    setObjectName(QStringLiteral("my-desk"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(20);

    // The automatic-layout banner shows itself while the notch panel has a notice.
    m_banner = new SmartLayoutNoticeView(panel, this);
    m_column->addWidget(m_banner);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("my-desk-header"));
    auto* header = new QHBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(10);
    m_editingTitle = new InkText({}, {}, TextStyle{14, QFont::Medium}, InkText::Ink::primary, m_header);
    m_editingTitle->setObjectName(QStringLiteral("my-desk-editing"));
    m_undo = new ControlButton(QStringLiteral("Undo"), false, true, m_header);
    m_undo->setSymbol(QStringLiteral("arrow.uturn.backward"));
    m_undo->setObjectName(QStringLiteral("my-desk-undo"));
    m_undo->setAccessibleName(QStringLiteral("Undo desk change"));
    m_redo = new ControlButton(QStringLiteral("Redo"), false, true, m_header);
    m_redo->setSymbol(QStringLiteral("arrow.uturn.forward"));
    m_redo->setObjectName(QStringLiteral("my-desk-redo"));
    m_redo->setAccessibleName(QStringLiteral("Redo desk change"));
    header->addWidget(m_editingTitle);
    header->addStretch(1);
    header->addWidget(m_undo);
    header->addWidget(m_redo);
    m_column->addWidget(m_header);
    connect(m_undo, &QAbstractButton::clicked, this, &MyDeskView::undo);
    connect(m_redo, &QAbstractButton::clicked, this, &MyDeskView::redo);
    // Within the dashboard window; a focused text field keeps its own undo (it overrides the keys).
    m_undoKey = new QShortcut(QKeySequence::Undo, this);
    m_undoKey->setContext(Qt::WindowShortcut);
    // The shortcut is enabled by the editing mode alone, so it has to ask the history itself. The
    // buttons need no such check, being disabled or hidden when there is nothing to undo.
    connect(m_undoKey, &QShortcut::activated, this, [this] {
        if (m_history.canUndo())
            undo();
    });
    m_redoKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), this);
    m_redoKey->setContext(Qt::WindowShortcut);
    connect(m_redoKey, &QShortcut::activated, this, [this] {
        if (m_history.canRedo())
            redo();
    });

    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("my-desk-area"));
    m_areaLayout = new QBoxLayout(QBoxLayout::LeftToRight, m_area);
    m_areaLayout->setContentsMargins(0, 0, 0, 0);
    // The pieces receive a page that is still being built: those created later, such as the dials,
    // are null at this point. Their constructors must not reach for each other through the page's
    // accessors.
    m_block = new DeskPreviewBlock(*this, m_area);
    m_cards = new DeskSurfaceCards(*this, m_area);
    m_inspector = new DeskInspectorFrame(*this, m_area);
    // Only the preview has a stretch factor, so it takes the width left by the cards or the
    // inspector. Both of those sit in the layout all the time and arrange() shows one of them.
    m_areaLayout->addWidget(m_block, 1, Qt::AlignTop);
    m_areaLayout->addWidget(m_cards, 0, Qt::AlignTop);
    m_areaLayout->addWidget(m_inspector, 0, Qt::AlignTop);
    m_column->addWidget(m_area);

    // Sits outside the header because the header is hidden when not editing, which is when this
    // button is needed. followHistory() shows it only while there is a step to undo.
    m_homeUndo = new PlainButton(QStringLiteral("arrow.uturn.backward"), QStringLiteral("Undo last desk change"),
        TextStyle{12}, InkText::Ink::secondary, {}, this);
    m_homeUndo->setObjectName(QStringLiteral("desk-home-undo"));
    connect(m_homeUndo, &QAbstractButton::clicked, this, &MyDeskView::undo);
    m_column->addWidget(m_homeUndo, 0, Qt::AlignLeft);

    m_dials = new OverviewDials(*this, this);
    m_column->addWidget(m_dials);
    // Height the page is given beyond its content stays below it.
    m_column->addStretch(1);

    connect(&dashboard, &Dashboard::deskEditingChanged, this, &MyDeskView::refresh);
    // The group is closed before the refresh, so listeners to changed() already see it closed for
    // the new surface.
    connect(&dashboard, &Dashboard::selectedSurfaceChanged, this, [this] {
        setAdvanced(false);
        refresh();
    });
    // History signals only touch the undo and redo controls; they need neither a new layout nor
    // changed().
    connect(&history, &DeskEditHistory::undoChanged, this, &MyDeskView::followHistory);
    connect(&history, &DeskEditHistory::redoChanged, this, &MyDeskView::followHistory);
    connect(&screens(), &platform::screens::Screens::screenParametersChanged, this, &MyDeskView::refresh);

    // An owner's changes come in bursts (a desk applied sets every owner): the page follows once.
    const auto desk = [this] { scheduleRefresh(); };
    connect(&panel, &QuickPanelController::showsNotchTabChanged, this, desk);
    connect(&panel.layouts(), &NotchLayouts::layoutChanged, this, desk);
    connect(&panel.placement(), &NotchPlacement::displayChanged, this, desk);
    connect(&panel.placement(), &NotchPlacement::opensOnHoverChanged, this, desk);
    connect(&player, &DesktopMusicController::enabledChanged, this, desk);
    connect(&player, &DesktopMusicController::layoutChanged, this, desk);
    connect(&player, &DesktopMusicController::scaleChanged, this, desk);
    connect(&player, &DesktopMusicController::issueChanged, this, desk);
    connect(&panel.desktopBar(), &DesktopBarController::configurationChanged, this, desk);
    connect(&panel.desktopBar(), &DesktopBarController::windowUpdated, this, desk);
    connect(&panel.pet(), &DeskCompanion::enabledChanged, this, desk);
    connect(&panel.pet(), &DeskCompanion::preferencesChanged, this, desk);
    // Sets the first state without emitting changed(), since nobody outside can be connected yet.
    followMode();
    followHistory();
}

// The watched window is not this widget's child, so the filter is taken off it explicitly when the
// page goes while still shown.
MyDeskView::~MyDeskView()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

platform::screens::Screens& MyDeskView::screens() const
{
    return m_dashboard.platform().screens;
}

platform::clock::Clock& MyDeskView::clock() const
{
    return m_dashboard.platform().clock;
}

platform::defaults::Defaults& MyDeskView::defaults() const
{
    return m_dashboard.platform().defaults;
}

bool MyDeskView::editing() const
{
    return m_dashboard.deskEditing();
}

DeskSurface MyDeskView::surface() const
{
    return m_dashboard.selectedSurface();
}

// The surface is set first, so that when editing turns on, the header and inspector already have
// the right surface to show.
void MyDeskView::choose(DeskSurface surface)
{
    m_dashboard.setSelectedSurface(surface);
    m_dashboard.setDeskEditing(true);
}

void MyDeskView::add() const
{
    if (m_add)
        m_add();
}

void MyDeskView::openPetSettings() const
{
    m_dashboard.openSettings(VeskSettingsTab::pet);
}

// Falls back to the first screen when the selected display is detached, without clearing the
// selection, so the display is used again if it returns while the page stays shown. Empty only
// when there are no screens, and callers have to handle that.
std::optional<platform::screens::Screen> MyDeskView::screen() const
{
    const auto& list = screens().screens();
    if (m_selectedDisplay)
        for (const auto& each : list)
            if (each.id == *m_selectedDisplay)
                return each;
    if (list.empty())
        return std::nullopt;
    return list.front();
}

// An unchanged display returns early, which keeps repeated show events from refreshing the page.
// Otherwise selectedDisplayChanged() goes out before the general changed() from refresh().
void MyDeskView::setSelectedDisplay(const std::optional<QString>& display)
{
    if (display == m_selectedDisplay)
        return;
    m_selectedDisplay = display;
    emit selectedDisplayChanged();
    refresh();
}

bool MyDeskView::enabled(DeskSurface surface) const
{
    switch (surface) {
    case DeskSurface::notch:
        return m_panel.showsNotchTab();
    case DeskSurface::music:
        return m_player.enabled();
    case DeskSurface::bar:
        return m_panel.desktopBar().enabled();
    case DeskSurface::pet:
        return m_panel.pet().enabled();
    }
    return false;
}

// The order of the result is that of deskSurfaces::allCases, whatever order the surfaces were
// switched on in.
std::vector<DeskSurface> MyDeskView::active() const
{
    std::vector<DeskSurface> on;
    for (const DeskSurface each : deskSurfaces::allCases)
        if (enabled(each))
            on.push_back(each);
    return on;
}

// Calls the owner directly and records nothing, so a caller that wants an undo step wraps it in
// perform(), as setSelection() does.
void MyDeskView::switchSurface(DeskSurface surface, bool on)
{
    switch (surface) {
    case DeskSurface::notch:
        return m_panel.setNotchEnabled(on);
    case DeskSurface::music:
        return m_player.setEnabled(on);
    case DeskSurface::bar:
        return m_panel.desktopBar().setEnabled(on);
    case DeskSurface::pet:
        return m_panel.pet().setEnabled(on);
    }
}

// The surface is read before perform() and captured by value, so the change acts on the surface
// chosen at the time of the call.
void MyDeskView::setSelection(bool on)
{
    const DeskSurface chosen = surface();
    perform([this, chosen, on] { switchSurface(chosen, on); });
}

void MyDeskView::setAdvanced(bool advanced)
{
    if (advanced == m_advanced)
        return;
    m_advanced = advanced;
    emit advancedChanged();
}

void MyDeskView::setShowDials(bool show)
{
    if (show == m_showDials)
        return;
    m_showDials = show;
    emit showDialsChanged();
}

// Hands the panel to the history together with the change. Code running inside a change calls
// owners directly or uses move() and resetSurface(), which do not call perform() again.
void MyDeskView::perform(const std::function<void()>& change)
{
    m_history.perform(m_panel, change);
}

// Does nothing for the notch and the pet, which have no free position here, or when no screen is
// attached.
void MyDeskView::move(DeskSurface surface, Point origin)
{
    const auto shown = screen();
    if (!shown)
        return;
    if (surface == DeskSurface::bar)
        m_panel.desktopBar().place(origin, *shown);
    else if (surface == DeskSurface::music)
        m_player.placeOnDesk(origin, *shown);
}

// The preview screen wins as soon as it touches the frame, even if another screen holds more of
// it. Only when it does not is the largest overlap sought. With overlaps of 300 x 64 = 19200 and
// 260 x 64 = 16640, the first screen is taken. A frame on no screen at all gives the preview
// screen.
std::optional<platform::screens::Screen> MyDeskView::screenHolding(const Rect& frame) const
{
    const auto shown = screen();
    if (shown && shown->frame.intersects(frame))
        return shown;
    std::optional<platform::screens::Screen> best;
    double most = 0;
    for (const auto& each : screens().screens()) {
        // Overlap on one axis is the smaller far edge minus the larger near edge. It is zero or
        // negative when the frames do not meet, and testing both axes keeps two negatives from
        // multiplying into a positive area.
        const double w = std::min(each.frame.maxX(), frame.maxX()) - std::max(each.frame.minX(), frame.minX());
        const double h = std::min(each.frame.maxY(), frame.maxY()) - std::max(each.frame.minY(), frame.minY());
        if (w > 0 && h > 0 && w * h > most) {
            most = w * h;
            best = each;
        }
    }
    return best ? best : shown;
}

// Target and screen are worked out before the change starts. A frame at (100, 200) nudged by (0,
// 10) is placed at (100, 210).
void MyDeskView::nudge(double x, double y)
{
    const DeskSurface chosen = surface();
    const auto shown = screen();
    if (!shown)
        return;
    // Stays empty for the notch and the pet, and for a bar without a frame. The return below then
    // leaves the history without an empty step.
    std::optional<Rect> frame;
    if (chosen == DeskSurface::music)
        frame = m_player.frameOnDesk(*shown);
    else if (chosen == DeskSurface::bar)
        frame = m_panel.desktopBar().deskFrame();
    if (!frame)
        return;
    // Placing on the holding screen rather than the preview screen keeps a surface that lies on
    // another display there when it is moved by a few points.
    const auto holding = screenHolding(*frame);
    const Point origin{frame->minX() + x, frame->minY() + y};
    perform([this, chosen, origin, holding] {
        if (!holding)
            return;
        if (chosen == DeskSurface::bar)
            m_panel.desktopBar().place(origin, *holding);
        else
            m_player.placeOnDesk(origin, *holding);
    });
}

// Unlike nudge(), this targets the preview screen, so a surface on another display is brought over
// to it. The notch and the pet are turned away before perform(), so they leave no step.
void MyDeskView::centre()
{
    const DeskSurface chosen = surface();
    const auto shown = screen();
    if (!shown || (chosen != DeskSurface::music && chosen != DeskSurface::bar))
        return;
    // The starting size serves a bar that has no frame to measure; the player and a bar with a
    // frame replace it.
    Size size{560, 64};
    if (chosen == DeskSurface::music)
        size = m_player.size();
    else if (const auto frame = m_panel.desktopBar().deskFrame())
        size = frame->size;
    const Rect& visible = shown->visibleFrame;
    // The visible frame's middle less half the size gives the corner. For a middle of (960, 540)
    // and the size 560 x 64, the origin is (680, 508).
    const Point origin{visible.midX() - size.width / 2, visible.midY() - size.height / 2};
    perform([this, chosen, origin] { move(chosen, origin); });
}

// Sets several values one after another, each of which may signal. The owners' signals collapse
// into one page refresh through scheduleRefresh().
void MyDeskView::resetSurface()
{
    PanelServices& services = m_model.services();
    switch (surface()) {
    case DeskSurface::notch:
        m_panel.layouts().replaceDeskModules({Module::music, Module::audio});
        m_panel.placement().setDisplay(PanelDisplay::builtIn);
        services.setMusicAppearance(MusicAppearance(), MusicSurface::notch);
        break;
    case DeskSurface::music:
        m_player.setLayout(DesktopMusicLayout::vertical);
        m_player.setScale(1.0);
        m_player.restoreScenePosition(std::nullopt);
        services.setMusicAppearance(MusicAppearance(), MusicSurface::desktop);
        // The look is read back because a write that did not hold shows only as a difference; the
        // player then reports it, as it does for edits in the music inspector.
        if (services.musicAppearance(MusicSurface::desktop) != MusicAppearance())
            m_player.reportSaveFailure();
        break;
    case DeskSurface::bar: {
        DesktopBarConfiguration defaults;
        // The bar's configuration carries its on/off state, so the current value is copied in.
        // Otherwise a reset could also switch the bar on or off.
        defaults.enabled = m_panel.desktopBar().enabled();
        m_panel.desktopBar().restoreConfiguration(defaults);
        break;
    }
    case DeskSurface::pet: {
        DeskCompanion& pet = m_panel.pet();
        pet.setSkin(CompanionSkin::pip);
        pet.setSize(CompanionSize::medium);
        pet.setPace(CompanionPace::stroll);
        pet.select(CompanionDestination::dock());
        break;
    }
    }
}

// The flag given to restore() picks the direction: true goes back, false goes forward, as in
// redo().
void MyDeskView::undo()
{
    m_history.restore(m_panel, true);
}

void MyDeskView::redo()
{
    m_history.restore(m_panel, false);
}

// The height still comes from the layout; only the width is fixed, so the page asks for the full
// column whatever its content needs.
QSize MyDeskView::sizeHint() const
{
    return {DashboardPage::maximumWidth, QWidget::sizeHint().height()};
}

DeskPreview& MyDeskView::preview() const
{
    return m_block->canvas();
}

// Depends on the editing mode as well as the history, which is why followMode() calls it too.
void MyDeskView::followHistory()
{
    m_undo->setEnabled(m_history.canUndo());
    m_redo->setEnabled(m_history.canRedo());
    m_homeUndo->setVisible(!editing() && m_history.canUndo());
}

// The page settles its own mode and layout first, so listeners to changed() read the new
// arrangement.
void MyDeskView::refresh()
{
    followMode();
    emit changed();
}

void MyDeskView::scheduleRefresh()
{
    // std::exchange sets the flag and returns its old value. The first signal of a burst finds
    // false and posts; those after it find true and return. Ten signals before the posted call
    // runs therefore cause one refresh.
    if (std::exchange(m_refreshPending, true))
        return;
    m_dashboard.platform().executor.post(this, [this] {
        // Cleared before refreshing, so that a signal raised during refresh() can post another one
        // instead of being lost.
        m_refreshPending = false;
        refresh();
    });
}

// Disabling the shortcuts outside editing leaves the visible undo button as the page's own way to
// undo in the overview.
void MyDeskView::followMode()
{
    const bool edit = editing();
    m_header->setVisible(edit);
    m_undoKey->setEnabled(edit);
    m_redoKey->setEnabled(edit);
    const DeskSurface chosen = surface();
    m_editingTitle->set(deskSurfaces::icon(chosen), QStringLiteral("Editing ") + deskSurfaces::title(chosen));
    m_dials->setVisible(!edit);
    followHistory();
    arrange();
}

// Safe to repeat, and it has to be: resizing, mode changes and window height all lead here. Each
// case sets the direction, spacing and widths it depends on, because the previous arrangement's
// values are still on the same widgets.
void MyDeskView::arrange()
{
    const bool edit = editing();
    // The wide arrangement starts at 360 + 24 + 320 = 704 points of page width; at 703 the
    // inspector moves below the preview. The width does not matter outside editing.
    const Arrangement next = !edit ? Arrangement::overview
        : width() >= wideWidth     ? Arrangement::wide
                                   : Arrangement::narrow;
    m_arrangement = next;
    m_cards->setVisible(!edit);
    m_inspector->setVisible(edit);
    switch (next) {
    case Arrangement::overview:
        m_areaLayout->setDirection(QBoxLayout::LeftToRight);
        m_areaLayout->setSpacing(20);
        m_cards->setFixedWidth(208);
        m_block->setMinimumWidth(0);
        break;
    case Arrangement::wide:
        m_areaLayout->setDirection(QBoxLayout::LeftToRight);
        m_areaLayout->setSpacing(24);
        // The width already holds the preview's 360 points; a minimum would keep the page from
        // ever narrowing into the other arrangement.
        m_inspector->setFixedWidth(320);
        m_block->setMinimumWidth(0);
        break;
    case Arrangement::narrow:
        m_areaLayout->setDirection(QBoxLayout::TopToBottom);
        m_areaLayout->setSpacing(22);
        // setFixedWidth(320) sets both the minimum and the maximum, so both are released here.
        // Otherwise the inspector would stay 320 wide below the preview.
        m_inspector->setMinimumWidth(0);
        m_inspector->setMaximumWidth(QWIDGETSIZE_MAX);
        m_block->setMinimumWidth(0);
        break;
    }
    // A layout item without an alignment fills its cell, which the inspector needs when stacked
    // below the preview. Beside the preview it is held to the top instead.
    m_areaLayout->setAlignment(m_inspector, next == Arrangement::narrow ? Qt::Alignment() : Qt::AlignTop);
    m_block->setMaximumCanvasHeight(previewMaximum(next, m_windowHeight));
}

void MyDeskView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On appearance the preview remembers the screen it shows, and the window's height is read.
    if (const auto shown = screen())
        setSelectedDisplay(shown->id);
    QWidget* window = DeskWindowPlacement::window();
    // The filter moves only when the window differs from the one already watched, so it is
    // installed on one window at a time.
    if (window != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        if (window)
            window->installEventFilter(this);
    }
    // Without a window the default height of 760 stands in, so the preview still gets a usable
    // maximum.
    const double height = window ? window->frameGeometry().height() : defaultWindowHeight;
    if (height != m_windowHeight) {
        m_windowHeight = height;
        emit windowHeightChanged();
    }
    // The flag keeps this to one connection however often the page is shown. While no environment
    // is found it stays false, and the next show tries again.
    if (!m_followsEnvironment)
        if (auto* environment = ViewEnvironment::find(this)) {
            connect(environment, &ViewEnvironment::changed, this, &MyDeskView::applyColors);
            m_followsEnvironment = true;
        }
    applyColors();
    // Needed even after the refresh above: that one runs only when the display changed, and before
    // the window height was read.
    arrange();
}

// Window resizes go unseen while the page is hidden; showEvent() makes up for it by reading the
// height again and watching anew.
void MyDeskView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = nullptr;
}

void MyDeskView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Only observes: the event is passed on to the base class and not consumed. A change of width
// alone leaves the height equal and does nothing here, since the page's own resizeEvent() deals
// with width.
bool MyDeskView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::Resize) {
        const double height = m_watchedWindow->frameGeometry().height();
        if (height != m_windowHeight) {
            m_windowHeight = height;
            emit windowHeightChanged();
            arrange();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Runs on each show as well as on environment changes, so colours are current even if the scheme
// changed before the page was connected.
void MyDeskView::applyColors()
{
    deskKit::recolor(*this, ViewEnvironment::of(this).scheme);
    update();
}

} // namespace vesk
