/*
 * Lays out the dashboard and turns the model's desk page and module into one page widget.
 * Navigation goes to the model first; its change signals come back through schedulePage, which
 * posts a single showPageNow to the executor, and that replaces the page. select also raises a
 * flag which the next showPageNow uses up to decide on a cross-fade. Editing state lives here and
 * is announced by signals, while the stored appearance is read from the defaults and handed to the
 * model.
 */
#include "app/dashboard/Dashboard.h"

#include "app/mydesk/DeskEditHistory.h"

#include "app/dashboard/CrossFade.h"
#include "app/dashboard/DashboardFooter.h"
#include "app/dashboard/DashboardPage.h"
#include "app/dashboard/DashboardSheets.h"
#include "app/dashboard/DashboardSidebar.h"
#include "app/dashboard/DeskSetupProgress.h"
#include "app/dashboard/FolderChooser.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/QuickPanelController.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "shared/Json.h"
#include "shared/Observed.h"
#include "shared/design/Animation.h"
#include "shared/design/ViewEnvironment.h"
#include "app/dashboard/AudioSection.h"
#include "app/dashboard/DashboardInstrument.h"
#include "app/dashboard/MusicSection.h"
#include "app/dashboard/NetworkSection.h"
#include "app/dashboard/PerformanceSection.h"
#include "app/dashboard/PowerSection.h"
#include "app/dashboard/StorageSection.h"
#include "app/notch/NotchLayouts.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The 1-point line between the sidebar and the page.
class Rule final : public QWidget {
public:
    Rule()
    {
        setObjectName(QStringLiteral("dashboard-rule"));
        setFixedWidth(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The scheme is read at each paint, so a repaint is enough to follow a change.
        QPainter(this).fillRect(rect(), Finish::line(ViewEnvironment::of(this).scheme));
    }
};

constexpr double crossFadeDuration = 0.16;

} // namespace

Dashboard::Dashboard(Platform platform, VeskModel& model, QuickPanelController& quickPanel,
    DesktopMusicController& desktopMusic, LauncherController& launcher, QWidget* parent)
    : QWidget(parent),
      m_platform(platform),
      m_model(model),
      m_quickPanel(quickPanel),
      m_desktopMusic(desktopMusic),
      m_launcher(launcher),
      m_animator(std::make_unique<Animator>(platform.clock, ViewEnvironment::reduceMotionOf(this)))
{
    setObjectName(QStringLiteral("dashboard-root"));
    // The ground covers the whole dashboard, so the window's own is never painted under a section.
    setAttribute(Qt::WA_OpaquePaintEvent);
    new FolderChooser(model, platform.defaults, this);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The sidebar receives this dashboard while the pages, footer and sheets are still null, so
    // its constructor must not reach for them.
    m_sidebar = new DashboardSidebar(*this);
    row->addWidget(m_sidebar);
    row->addWidget(new Rule);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    m_pages = new QWidget;
    m_pages->setObjectName(QStringLiteral("dashboard-pages"));
    auto* pages = new QVBoxLayout(m_pages);
    pages->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_pages, 1);
    m_footer = new DashboardFooter(model);
    right->addWidget(m_footer);
    row->addLayout(right, 1);

    m_sheets = new DashboardSheets(*this, platform.appearance);

    connect(&model, &VeskModel::deskPageChanged, this, &Dashboard::schedulePage);
    connect(&model, &VeskModel::moduleChanged, this, &Dashboard::schedulePage);
    connect(&platform.defaults, &platform::defaults::Defaults::changed, this, [this](const QString& key) {
        if (key == VeskModel::appearanceKey)
            followAppearance();
    });
    // Called directly instead of posted, so page() already has a page when the constructor
    // returns.
    showPageNow();
}

// Defined here because the header only forward-declares the types its unique_ptr members must
// delete.
Dashboard::~Dashboard() = default;

DeskEditHistory& Dashboard::history()
{
    if (!m_history)
        m_history = std::make_unique<DeskEditHistory>();
    return *m_history;
}

// Stores before it signals, so a listener reads the new value, and an equal value signals nothing,
// so a listener that sets the same value again causes no loop. The next two setters follow the
// same rule.
void Dashboard::setDeskEditing(bool editing)
{
    if (editing == m_deskEditing)
        return;
    m_deskEditing = editing;
    emit deskEditingChanged();
}

void Dashboard::setSelectedSurface(DeskSurface surface)
{
    if (surface == m_selectedSurface)
        return;
    m_selectedSurface = surface;
    emit selectedSurfaceChanged();
}

void Dashboard::setAdding(const std::optional<DeskLibraryItem>& item)
{
    if (item == m_adding)
        return;
    m_adding = item;
    emit addingChanged();
}

void Dashboard::setSetupMessage(std::optional<QString> message)
{
    assignObserved(this, m_setupMessage, std::move(message), &Dashboard::setupMessageChanged);
}

// The music starter selects the music surface, any other the bar. The module is selected on the
// model directly, so this asks for no cross-fade of its own.
void Dashboard::starterApplied(DeskStarter starter)
{
    setSetupMessage(deskStarters::title(starter) + QStringLiteral(" desk applied."));
    setSelectedSurface(starter == DeskStarter::music ? DeskSurface::music : DeskSurface::bar);
    setDeskEditing(true);
    m_model.select(Module::overview);
}

void Dashboard::select(Module module)
{
    // Raised before the model is told, because the model's signal leads to schedulePage. The check
    // below counts on that having set m_pagePending by the time the model's select returns.
    m_fadeNext = true;
    m_model.select(module);
    // Selecting what already shows changes nothing, and fades nothing later.
    if (!m_pagePending)
        m_fadeNext = false;
}

// Goes to the model instead of through select, so it requests no fade; both changes made here
// share one posted page update.
void Dashboard::showPage(DeskPage page)
{
    m_model.select(Module::overview);
    m_model.setDeskPage(page);
    setDeskEditing(false);
}

void Dashboard::arrange(DeskSurface surface)
{
    setSelectedSurface(surface);
    setDeskEditing(true);
    m_model.select(Module::overview);
}

void Dashboard::startRefresh()
{
    m_model.refresh();
}

void Dashboard::openSettings(VeskSettingsTab tab)
{
    // The tab is set before the window is asked for, and is kept even when no opener was supplied.
    m_quickPanel.setSettingsTab(tab);
    if (m_platform.openSettings)
        m_platform.openSettings();
}

// Lessons that lead to a section or to Settings first clear the dashboard sheet; the others set
// the sheet they need in its place.
void Dashboard::performLesson(DeskLesson lesson)
{
    switch (lesson) {
    case DeskLesson::desk:
        m_model.setDashboardSheet(std::nullopt);
        select(Module::overview);
        return;
    case DeskLesson::layouts:
        m_model.setDashboardSheet(DashboardSheet::layouts);
        return;
    case DeskLesson::bar:
        m_model.setDashboardSheet(DashboardSheet::bar);
        return;
    case DeskLesson::sessions:
        m_model.setDashboardSheet(DashboardSheet::sessions);
        return;
    case DeskLesson::widgets:
        m_model.publish(true, true);
        m_model.setDashboardSheet(std::nullopt);
        select(Module::overview);
        return;
    case DeskLesson::music:
        m_model.setDashboardSheet(std::nullopt);
        select(Module::music);
        return;
    case DeskLesson::storage:
        m_model.setDashboardSheet(std::nullopt);
        select(Module::storage);
        return;
    case DeskLesson::pet:
        m_model.setDashboardSheet(std::nullopt);
        openSettings(VeskSettingsTab::pet);
        return;
    }
}

void Dashboard::manageShortcuts(const QString& layout)
{
    m_model.setDashboardSheet(std::nullopt);
    // The layout is handed over before Settings opens, so the shortcuts tab can come up on it.
    m_quickPanel.setShortcutSettingsScene(layout);
    openSettings(VeskSettingsTab::shortcuts);
}

VeskAppearance Dashboard::storedAppearance() const
{
    // An unreadable value counts as system and stays as it is.
    const auto stored = m_platform.defaults.text(VeskModel::appearanceKey);
    const auto appearance = stored ? fromRawText<VeskAppearance>(*stored) : std::nullopt;
    return appearance.value_or(VeskAppearance::system);
}

// Runs on a change of the stored key and at each show. The constructor does not call it, so the
// model gets the stored value at the first of these.
void Dashboard::followAppearance()
{
    m_model.setAppearance(storedAppearance());
}

void Dashboard::schedulePage()
{
    // The model moves its module and desk page one after the other: the page follows both at once.
    if (m_pagePending)
        return;
    m_pagePending = true;
    m_platform.executor.post(this, [this] { showPageNow(); });
}

void Dashboard::showPageNow()
{
    // Cleared first, so a model change signalled while the new page is being built can post
    // another update.
    m_pagePending = false;
    // Used up even when the page turns out to be the same, so a leftover request cannot fade a
    // later, unrelated change.
    const bool fade = std::exchange(m_fadeNext, false);
    const DeskPage page = m_model.deskPage();
    const Module module = m_model.module();
    // Compares where the model ended up, not how it got there: going from overview to music and
    // back within one turn keeps the existing page and its widgets.
    if (m_page && m_page->identity() == DashboardPage::identity(page, module))
        return;
    QPixmap before;
    const bool still = ViewEnvironment::of(this).reduceMotion;
    // The picture must be taken before the old page is deleted below. A hidden dashboard, reduced
    // motion or a first page leaves it null, which means no fade.
    if (fade && m_page && isVisible() && !still)
        before = m_pages->grab();
    // A fade still running holds a bare pointer to its cover, so it is cancelled before the cover
    // is deleted.
    m_animator->cancel(m_fade);
    delete m_crossFade;
    delete m_page;
    m_page = new DashboardPage(*this, page, module);
    m_pages->layout()->addWidget(m_page);
    if (before.isNull())
        return;
    // A child of the pages widget but not added to its layout, so it lies over the new page
    // instead of taking space beside it.
    auto* cover = new CrossFade(before, QStringLiteral("dashboard-cross-fade"), m_pages);
    cover->show();
    cover->raise();
    m_crossFade = cover;
    m_fade = m_animator->animate(
        1, 0, Timing::easeOut(crossFadeDuration), [cover](double opacity) { cover->setOpacity(opacity); },
        [this, cover] {
            // Only clears the member while it still names this cover, so a newer one is left
            // alone.
            if (m_crossFade == cover)
                m_crossFade = nullptr;
            delete cover;
        });
}

std::optional<double> Dashboard::crossFadeOpacity() const
{
    if (!m_crossFade)
        return std::nullopt;
    // The cast holds because showPageNow is the only place that sets m_crossFade to a widget, and
    // that is a CrossFade.
    return static_cast<const CrossFade*>(m_crossFade.data())->opacity();
}

void Dashboard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every appearance hands the stored appearance on and shows a sheet asked for meanwhile.
    followAppearance();
    m_sheets->follow();
    m_sheets->followAdding();
    // A new user is offered the welcome each time the window comes up, until the offer is done.
    if (m_quickPanel.setupProgress().shouldOffer() && !m_model.dashboardSheet())
        m_model.setDashboardSheet(DashboardSheet::welcome);
}

void Dashboard::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising, and leaves the sheets
    // alone; only a hide made by the program closes them.
    if (!event->spontaneous())
        m_sheets->closeWithWindow();
}

void Dashboard::paintEvent(QPaintEvent*)
{
    // Must cover the whole rectangle: with WA_OpaquePaintEvent set, Qt does not clear the
    // background beforehand.
    QPainter(this).fillRect(rect(), Finish::base(ViewEnvironment::of(this).scheme));
}

// The instrument sections the page rule places.

DashboardInstrument* Dashboard::instrument(Module module, InstrumentReading reading, Dial::Change change)
{
    // Made without a parent, so whoever places it must take ownership.
    return new DashboardInstrument(module, std::move(reading), std::move(change));
}

QWidget* Dashboard::audio()
{
    return new AudioSection(m_model);
}

QWidget* Dashboard::power()
{
    return new PowerSection(m_model);
}

QWidget* Dashboard::network()
{
    return new NetworkSection(m_model);
}

QWidget* Dashboard::storage()
{
    return new StorageSection(m_model, m_platform.clock);
}

QWidget* Dashboard::music()
{
    // The callbacks are stored in the section and may be called later, so they hold the panel
    // through a QPointer and do nothing once it is gone.
    QPointer<QuickPanelController> panel(&m_quickPanel);
    return new MusicSection(m_model, m_desktopMusic, m_platform.clock, m_platform.windows,
        {[panel] {
             // A look chosen by hand wins over the automatic notch layouts.
             if (panel)
                 panel->layouts().takeManualControl();
         },
            [this](DeskSurface surface) { arrange(surface); },
            [panel] {
                if (panel)
                    panel->commands().editFromMenuBar();
            }});
}

QWidget* Dashboard::performance()
{
    // One section serves both cpu and gpu, so it is told the model's module as it stands at this
    // call.
    return new PerformanceSection(m_model, m_model.module());
}

} // namespace vesk
