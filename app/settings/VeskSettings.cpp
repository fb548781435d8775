/*
 * Assembles the settings window from its three pages and keeps it in step with the objects around
 * it. The constructor builds the pages, adds them in the order of tabLabels, selects the
 * controller's tab and then connects the signals; from there on changes arrive through those
 * connections and the event overrides. The model, panel controller and lifecycle are held through
 * QPointer, as they may go before the window does, while the defaults are a plain reference and
 * must outlive it. The keep-in-taskbar switch lives in the defaults, with a cached copy here to
 * tell real changes from repeated ones.
 */
#include "app/settings/VeskSettings.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/notch/QuickPanelController.h"
#include "app/settings/GeneralSettings.h"
#include "app/settings/PetSettings.h"
#include "app/settings/SettingsPalette.h"
#include "app/settings/ShortcutPicker.h"
#include "app/settings/ShortcutSettings.h"
#include "app/settings/SupportContact.h"
#include "app/shell/AppUpdater.h"
#include "app/shell/VeskModel.h"
#include "platform/defaults/Defaults.h"
#include "shared/Module.h"
#include "platform/updates/StandardUpdaterController.h"
#include "platform/updates/Updater.h"
#include "shared/design/Finish.h"
#include "shared/design/Fonts.h"
#include "shared/design/Symbols.h"
#include "shared/design/VeskCursor.h"
#include "shared/design/ViewEnvironment.h"

#include <QEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace vesk {

namespace {

struct TabLabel {
    VeskSettingsTab tab;
    const char* title;
    const char* symbol;
};

// A row's position is also its tab's index in m_tabs. Rows and addTab calls must stay in the same
// order, or tab(), showTab() and the icons would refer to the wrong page.
constexpr std::array tabLabels{
    TabLabel{VeskSettingsTab::general, "General", "gearshape"},
    TabLabel{VeskSettingsTab::pet, "Desk Pet", "pawprint"},
    TabLabel{VeskSettingsTab::shortcuts, "Shortcuts", "square.grid.2x2"},
};

// Wraps a page that may be taller than the window. The scroll area takes ownership of the page,
// and the page follows its width, so only vertical scrolling is needed.
QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

// An empty feed URL has an empty host, which makes the privacy statement say that the build does
// not check for updates. Asking for the controller creates it if need be, but does not start it.
VeskPrivacyPolicy::Contact contact(AppUpdater& updater)
{
    return {updater.controller().updater().feedURL().host(), SupportContact::name(), SupportContact::privacyAddress()};
}

} // namespace

// Members are initialised in the order the header declares them. m_defaults must therefore stay
// ahead of m_keepsInDock, whose initial value is read through it, and the pages exist before the
// body runs.
VeskSettings::VeskSettings(VeskModel& model, QuickPanelController& quickPanel, DesktopMusicController& desktopMusic,
    VeskLifecycle& lifecycle, Platform platform, VeskLifecycle::Services services, QWidget* parent)
    : QWidget(parent),
      m_model(&model),
      m_quickPanel(&quickPanel),
      m_desktopMusic(&desktopMusic),
      m_lifecycle(&lifecycle),
      m_defaults(platform.defaults),
      m_keepsInDock(keepsInDock()),
      m_tabs(new QTabWidget),
      m_general(new GeneralSettings(
          GeneralSettings::Owners{model, quickPanel, services.launcher, services.notchControls, services.downloads,
              services.headphones, services.updater, platform.loginItems, platform.defaults},
          contact(services.updater))),
      m_pet(new PetSettings(
          quickPanel.pet(), model.finish(), quickPanel.showsNotchTab(), desktopMusic,
          [panel = QPointer(&quickPanel)] {
              // The callback holds a guarded pointer and does nothing once the panel controller is
              // gone.
              if (panel)
                  panel->open(Module::calendar);
          },
          PetSettings::Platform{platform.clock, platform.appearance})),
      m_shortcuts(new ShortcutSettings(quickPanel, platform.workspace, platform.executor))
{
    setObjectName(QStringLiteral("settings-root"));
    setAutoFillBackground(true);
    followSettingsPalette(*this);
    // Starts at full height, until a caller passes the height of a real screen. It also passes the
    // value to m_general, so that page must exist by now.
    setVisibleHeight(std::nullopt);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 6, 0, 0);
    m_tabs->setObjectName(QStringLiteral("settings-tabs"));
    m_tabs->setDocumentMode(true);
    m_tabs->tabBar()->setExpanding(false);
    m_tabs->tabBar()->setFont(Fonts::font(12));
    // The General page goes in without a scroll area here, unlike the other two. It is given the
    // visible height itself in setVisibleHeight().
    m_tabs->addTab(m_general, QString::fromLatin1(tabLabels[0].title));
    m_tabs->addTab(scrolling(m_pet), QString::fromLatin1(tabLabels[1].title));
    m_tabs->addTab(scrolling(m_shortcuts), QString::fromLatin1(tabLabels[2].title));
    column->addWidget(m_tabs);
    // An icon can only be set on a tab that exists, so this comes after the addTab calls. Later
    // palette changes repaint through changeEvent().
    paintTabIcons();
    veskCursor(*this, platform.clock, VeskCursorStyle::pointer);

    // The tab shown is the controller's: either side's change reaches the other.
    showTab(quickPanel.settingsTab());
    // Connected after the first showTab(), so the initial selection isn't written back to the
    // controller. Qt reports index -1 when no tab is current, hence the lower bound.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_quickPanel && index >= 0 && index < int(tabLabels.size()))
            m_quickPanel->setSettingsTab(tabLabels[std::size_t(index)].tab);
    });
    // The two connections don't chase each other: selecting the tab that is already current emits
    // no currentChanged, so the round trip ends there.
    connect(
        &quickPanel, &QuickPanelController::settingsTabChanged, this, [this] { showTab(m_quickPanel->settingsTab()); });

    // The Desk Pet tab takes the finish and the notch switch as they change.
    connect(&model, &VeskModel::finishChanged, m_pet, [this] { m_pet->setFinish(m_model->finish()); });
    connect(&quickPanel, &QuickPanelController::showsNotchTabChanged, m_pet,
        [this] { m_pet->setNotchEnabled(m_quickPanel->showsNotchTab()); });

    // Compares with the cached value, so the lifecycle is asked to refresh only when the effective
    // setting changes. Writing false where nothing was stored, for example, leaves false equal to
    // false and stops here.
    connect(&m_defaults, &platform::defaults::Defaults::changed, this, [this](const QString& key) {
        if (key != VeskLifecycle::keepInDockKey)
            return;
        const bool keeps = keepsInDock();
        if (keeps == m_keepsInDock)
            return;
        m_keepsInDock = keeps;
        if (m_lifecycle)
            m_lifecycle->refreshDockPresence();
    });
    // An approval given in the desktop's settings shows when the user comes back.
    connect(&lifecycle, &VeskLifecycle::didBecomeActive, m_general, &GeneralSettings::refreshLoginStatus);
}

VeskSettings::~VeskSettings() = default;

// Leaves 100 pixels of the visible height free, within the two limits. 1000 gives 900 and is
// capped to 682, 700 gives 600, and 400 gives 300 and is raised to 360. A missing or non-finite
// height means full height.
int VeskSettings::height(std::optional<double> visibleHeight)
{
    if (!visibleHeight || !std::isfinite(*visibleHeight))
        return fullHeight;
    return std::max(minimumHeight, int(std::min<double>(fullHeight, std::floor(*visibleHeight - 100))));
}

// The page receives the screen's height, not the window's, because its own limits are worked out
// separately.
void VeskSettings::setVisibleHeight(std::optional<double> visibleHeight)
{
    setFixedSize(width, height(visibleHeight));
    m_general->setVisibleHeight(visibleHeight);
}

VeskSettingsTab VeskSettings::tab() const
{
    const int index = m_tabs->currentIndex();
    return index >= 0 ? tabLabels[std::size_t(index)].tab : VeskSettingsTab::general;
}

// Each enum value has a row, so the search succeeds. A new tab needs its row and its addTab call
// at the same position.
void VeskSettings::showTab(VeskSettingsTab tab)
{
    const auto at =
        std::find_if(tabLabels.begin(), tabLabels.end(), [tab](const auto& label) { return label.tab == tab; });
    m_tabs->setCurrentIndex(int(at - tabLabels.begin()));
}

// The tint is drawn into the pixmaps, so they have to be made again whenever the colour scheme
// changes.
void VeskSettings::paintTabIcons()
{
    const QColor tint = Finish::text(ViewEnvironment::of(this).scheme);
    for (std::size_t i = 0; i < tabLabels.size(); ++i)
        m_tabs->setTabIcon(int(i), QIcon(Symbols::pixmap(QString::fromLatin1(tabLabels[i].symbol), 16, tint)));
}

platform::login::LoginItems::Status VeskSettings::loginStatus() const
{
    return m_general->loginStatus();
}

bool VeskSettings::keepsInDock() const
{
    return m_defaults.boolean(VeskLifecycle::keepInDockKey).value_or(false);
}

// Only writes the store. The cached value and the taskbar presence follow through the
// Defaults::changed handler set up in the constructor.
void VeskSettings::setKeepInDock(bool on)
{
    m_defaults.setBoolean(VeskLifecycle::keepInDockKey, on);
}

// The login status may have been changed outside the program while the window was hidden, so it is
// read again before the lifecycle hears that the window is visible.
void VeskSettings::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_general->refreshLoginStatus();
    if (m_lifecycle)
        m_lifecycle->setSettingsVisible(true);
}

void VeskSettings::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (m_lifecycle)
        m_lifecycle->setSettingsVisible(false);
}

void VeskSettings::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window's scheme came through its palette.
    if (event->type() == QEvent::PaletteChange)
        paintTabIcons();
}

} // namespace vesk
