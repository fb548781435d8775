/*
 * Builds the sheet once and then keeps its controls equal to the stored recipe of m_selected, the
 * layout being looked at, which need not be the one in use. A user's edit goes through write()
 * into DeskSessions at once, so there is no draft to confirm. Signals from the sessions, the
 * layouts, their shortcuts and the model lead back to refresh(), which fills the controls from the
 * stored state. The card of the running session has its own smaller path, refreshRunning(), which
 * is also driven by a repeating tick that lives from showEvent() to hideEvent().
 */
#include "app/desk/DeskSessionSheet.h"

#include "app/desk/AccentSymbol.h"
#include "app/desk/DeskSessionDial.h"
#include "app/desk/DeskSessions.h"
#include "app/focus/FocusCycleController.h"
#include "app/notch/NotchCommands.h"
#include "app/notch/NotchLayouts.h"
#include "app/notch/QuickPanelController.h"
#include "app/panel/FocusDeskButton.h"
#include "app/settings/DeskShortcuts.h"
#include "app/shell/VeskModel.h"
#include "shared/TileDates.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Divider.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/Fonts.h"
#include "shared/design/RoundedGround.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

constexpr double captionSize = 10;

// The session scene: a dark card whatever the window's scheme.
class SceneCard final : public QWidget {
public:
    explicit SceneCard(QWidget* parent) : QWidget(parent) { ViewEnvironment::imposeScheme(*this, ColorScheme::dark); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient ground(rect().topLeft(), rect().bottomRight());
        ground.setColorAt(0, VeskFinishColors::gray());
        ground.setColorAt(1, Finish::grey(0.07));
        painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), 13), ground);
    }
};

// Built in the order of the durations array, so a segment's index is also the index of its length
// there.
QStringList durationLabels()
{
    QStringList labels;
    for (const qint64 minutes : DeskSessionRecipe::durations)
        labels << QString::number(minutes) + QStringLiteral(" min");
    return labels;
}

} // namespace

// The sheet opens on the selected layout, or on "work" while the manual layout is in use. The
// choice is made once; a later layout switch does not move it.
DeskSessionSheet::DeskSessionSheet(VeskModel& model, QuickPanelController& panel, platform::clock::Clock& clock,
    std::function<void(const QString&)> manageShortcuts, QWidget* parent)
    : QWidget(parent),
      m_model(&model),
      m_panel(&panel),
      m_clock(clock),
      m_manageShortcuts(std::move(manageShortcuts)),
      m_selected(panel.layouts().presets().selectedID.value_or(QStringLiteral("work")))
{
    setObjectName(QStringLiteral("desk-session-sheet"));
    setFixedWidth(sheetWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(17);

    // 1: header
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* headerSymbol = new AccentSymbol(QStringLiteral("timer"), 17, QFont::Bold, 0, this);
    headerSymbol->setInk(true);
    header->addWidget(headerSymbol);
    // The title takes the stretch, which pushes the Done button to the right edge.
    header->addWidget(new FittedLabel(QStringLiteral("Desk Sessions"), TextStyle{17, QFont::Bold}, 1, this), 1);
    auto* done = new ControlButton(QStringLiteral("Done"), false, false, this);
    done->setObjectName(QStringLiteral("desk-session-done"));
    header->addWidget(done);
    column->addLayout(header);
    connect(done, &QAbstractButton::clicked, this, &DeskSessionSheet::dismiss);

    // 2: what runs
    m_running = new RoundedGround(RoundedGround::Role::hover, 10, this);
    // This card shows only while a focus cycle has progress; refreshRunning() hides and fills it.
    m_running->setObjectName(QStringLiteral("desk-session-running"));
    auto* running = new QHBoxLayout(m_running);
    running->setContentsMargins(12, 12, 12, 12);
    running->setSpacing(12);
    m_runningSymbol = new AccentSymbol(QStringLiteral("timer"), 15, QFont::Normal, 0, m_running);
    running->addWidget(m_runningSymbol);
    auto* runningTexts = new QVBoxLayout;
    runningTexts->setSpacing(3);
    m_runningTitle = new FittedLabel({}, TextStyle{13, QFont::DemiBold}, 1, m_running);
    m_runningTitle->setObjectName(QStringLiteral("desk-session-running-title"));
    m_runningSubtitle = new FittedLabel({}, TextStyle{captionSize}, FittedLabel::Ink::secondary, 1, m_running);
    m_runningSubtitle->setObjectName(QStringLiteral("desk-session-running-subtitle"));
    runningTexts->addWidget(m_runningTitle);
    runningTexts->addWidget(m_runningSubtitle);
    running->addLayout(runningTexts, 1);
    m_focusButton = new FocusDeskButton(model, clock, {}, QStringLiteral("Start focus"), true, m_running);
    running->addWidget(m_focusButton);
    column->addWidget(m_running);

    // 3: the scene
    auto* scene = new SceneCard(this);
    auto* sceneRow = new QHBoxLayout(scene);
    sceneRow->setContentsMargins(14, 14, 14, 14);
    sceneRow->setSpacing(18);
    m_dial = new DeskSessionDial(scene);
    m_dial->setObjectName(QStringLiteral("desk-session-dial"));
    sceneRow->addWidget(m_dial);
    auto* pick = new QVBoxLayout;
    pick->setSpacing(7);
    auto* caption = new FittedLabel(
        QStringLiteral("SESSION SCENE"), TextStyle{10, QFont::DemiBold, Fonts::Design::standard, 1.3}, 1, scene);
    caption->setColor(Finish::grey(0.75));
    pick->addWidget(caption);
    m_scene = new QComboBox(scene);
    m_scene->setObjectName(QStringLiteral("desk-session-scene"));
    m_scene->setAccessibleName(QStringLiteral("Layout"));
    m_scene->setMaximumWidth(200);
    m_scene->setFont(Fonts::font(12));
    pick->addWidget(m_scene);
    sceneRow->addLayout(pick, 1);
    column->addWidget(scene);
    // activated comes from a user's choice and not from setCurrentIndex(), so the refill in
    // refresh() does not come back here. The choice changes only what the sheet shows and edits,
    // not the layout in use.
    connect(m_scene, &QComboBox::activated, this, [this](int index) {
        m_selected = m_scene->itemData(index).toString();
        refresh();
    });

    // 4: the length
    static const SegmentedControl::Style segments{TextStyle{12, QFont::Medium}, 24, 16, 2, 2, 7, 5, sheetWidth - 48};
    // The segments' width is the sheet's less its two side margins, 24 + 24 = 48.
    m_duration = new SegmentedControl(durationLabels(), segments, this);
    m_duration->setObjectName(QStringLiteral("desk-session-duration"));
    m_duration->setAccessibleName(QStringLiteral("Duration"));
    column->addWidget(m_duration);
    // Index 2 stands for 50 minutes.
    connect(m_duration, &SegmentedControl::chosen, this,
        [this](int index) { write(Option::minutes, DeskSessionRecipe::durations.at(std::size_t(index))); });

    column->addWidget(new Divider(this));

    // 6: keep awake
    auto* awake = new QVBoxLayout;
    awake->setSpacing(6);
    m_awake = new QCheckBox(QStringLiteral("Keep the computer awake until the session ends"), this);
    m_awake->setObjectName(QStringLiteral("desk-session-awake"));
    m_awake->setFont(Fonts::font(13));
    awake->addWidget(m_awake);
    awake->addWidget(new FittedLabel(QStringLiteral("The display can still sleep or lock."), TextStyle{captionSize},
        FittedLabel::Ink::secondary, 1, this));
    column->addLayout(awake);
    // clicked and not toggled: setChecked() in refresh() changes the box without a clicked signal,
    // so showing a stored value never writes it back. The apps box below relies on the same.
    connect(m_awake, &QCheckBox::clicked, this, [this](bool on) { write(Option::keepAwake, on); });

    // 7: apps
    auto* apps = new QVBoxLayout;
    apps->setSpacing(6);
    m_openApps = new QCheckBox(QStringLiteral("Open this layout’s apps"), this);
    m_openApps->setObjectName(QStringLiteral("desk-session-open-apps"));
    m_openApps->setFont(Fonts::font(13));
    apps->addWidget(m_openApps);
    auto* appsRow = new QHBoxLayout;
    m_apps = new FittedLabel({}, TextStyle{captionSize}, FittedLabel::Ink::secondary, 2, this);
    m_apps->setObjectName(QStringLiteral("desk-session-apps"));
    appsRow->addWidget(m_apps, 1);
    auto* edit = new QPushButton(QStringLiteral("Edit apps…"), this);
    edit->setObjectName(QStringLiteral("desk-session-edit-apps"));
    edit->setFlat(true);
    edit->setCursor(Qt::PointingHandCursor);
    edit->setFont(Fonts::font(captionSize + 2));
    appsRow->addWidget(edit);
    apps->addLayout(appsRow);
    column->addLayout(apps);
    connect(m_openApps, &QCheckBox::clicked, this, [this](bool on) { write(Option::launchApps, on); });
    // Opens the editor for the layout chosen in the sheet. Without a callback the button does
    // nothing.
    connect(edit, &QPushButton::clicked, this, [this] {
        if (m_manageShortcuts)
            m_manageShortcuts(m_selected);
    });

    column->addWidget(new Divider(this));

    // 9: the notice
    m_notice = new FittedLabel({}, TextStyle{12}, 4, this);
    m_notice->setObjectName(QStringLiteral("desk-session-notice"));
    column->addWidget(m_notice);

    // 10: footer
    auto* footer = new QHBoxLayout;
    footer->addWidget(new FittedLabel(QStringLiteral("Available from Tallowmere’s tray menu."), TextStyle{captionSize},
                          FittedLabel::Ink::secondary, 1, this),
        1);
    m_start = new ControlButton(QStringLiteral("Start session"), true, false, this);
    m_start->setObjectName(QStringLiteral("desk-session-start"));
    footer->addWidget(m_start);
    column->addLayout(footer);
    // Passes only the layout's id. Earlier edits were saved by write() as they were made, so
    // nothing has to be committed first.
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        if (m_panel)
            m_panel->commands().startDeskSession(m_selected);
    });

    DeskSessions& sessions = model.deskSessions();
    // These connections go to the full refresh, because a recipe, notice, finish, layout or app
    // list can each alter several controls. Focus progress can only alter the running card and the
    // start button, so it takes the shorter path.
    connect(&sessions, &DeskSessions::recipesChanged, this, &DeskSessionSheet::refresh);
    connect(&sessions, &DeskSessions::noticeChanged, this, &DeskSessionSheet::refresh);
    connect(&model.focusCycle(), &FocusCycleController::progressChanged, this, &DeskSessionSheet::refreshRunning);
    connect(&model, &VeskModel::finishChanged, this, &DeskSessionSheet::refresh);
    connect(&panel.layouts(), &NotchLayouts::presetsChanged, this, &DeskSessionSheet::refresh);
    connect(&panel.layouts().shortcuts(), &DeskShortcuts::itemsChanged, this, &DeskSessionSheet::refresh);
    // Has to come last: it writes to widgets created all through the constructor.
    refresh();
}

DeskSessionSheet::~DeskSessionSheet()
{
    // Drops the pending tick, so that the clock is not left with a call for a sheet that is gone.
    m_ticker.cancel();
}

// Reads the stored recipe anew and changes one field, so the other two keep their values: 25
// minutes with keep awake on becomes 50 minutes with keep awake on. The two switches travel as
// numbers, 0 for off and anything else for on.
void DeskSessionSheet::write(Option option, qint64 value)
{
    if (!m_model)
        return;
    DeskSessions& sessions = m_model->deskSessions();
    DeskSessionRecipe recipe = sessions.recipe(m_selected);
    switch (option) {
    case Option::minutes:
        recipe.minutes = value;
        break;
    case Option::keepAwake:
        recipe.keepAwake = value != 0;
        break;
    case Option::launchApps:
        recipe.launchApps = value != 0;
        break;
    }
    // Saved under the sheet's own selection, so an edit never lands on another layout, even if a
    // different one is in use.
    sessions.save(recipe, m_selected);
}

// Takes everything from the model and keeps no copy, so it can be called at any time and as often
// as needed. Without the model or the panel the controls keep what they last showed.
void DeskSessionSheet::refresh()
{
    if (!m_model || !m_panel)
        return;
    const DeskSessionRecipe recipe = m_model->deskSessions().recipe(m_selected);
    const VeskFinish finish = m_model->finish();
    m_dial->setMinutes(recipe.minutes);
    m_dial->setFinish(finish);
    m_runningSymbol->setFinish(finish);

    {
        // Clearing and refilling moves the box's current index several times. The blocker hides
        // these steps from listeners, and it ends with this block.
        const QSignalBlocker quiet(m_scene);
        m_scene->clear();
        for (const NotchPreset& preset : m_panel->layouts().presets().all())
            m_scene->addItem(preset.name, preset.id);
        // If the chosen layout has been deleted, findData() gives -1 and the box shows no
        // selection, while m_selected keeps the old id.
        m_scene->setCurrentIndex(m_scene->findData(m_selected));
    }
    const auto& durations = DeskSessionRecipe::durations;
    const auto at = std::ranges::find(durations, recipe.minutes);
    // A stored length need not be one of the offered ones. 90 minutes selects index 3, while 30
    // selects no segment and still appears on the dial.
    m_duration->setSelected(at == durations.end() ? std::nullopt : std::optional(int(at - durations.begin())));
    m_awake->setChecked(recipe.keepAwake);
    m_openApps->setChecked(recipe.launchApps);

    QStringList names;
    for (const AppShortcut& shortcut : m_panel->layouts().shortcuts().items(m_selected))
        names << shortcut.name;
    // An empty list gets a sentence of its own, so that the line is never blank.
    m_apps->setText(
        names.isEmpty() ? QStringLiteral("No apps assigned to this layout.") : names.join(QStringLiteral(" · ")));

    const auto& notice = m_model->deskSessions().notice();
    m_notice->setText(notice.value_or(QString()));
    // Hidden and not just emptied, so that the layout gives the notice no room while there is
    // none.
    m_notice->setVisible(notice.has_value());
    refreshRunning();
}

void DeskSessionSheet::refreshRunning()
{
    if (!m_model)
        return;
    const auto& progress = m_model->focusCycle().progress();
    // A second session cannot be started from here while a cycle has progress, and that includes a
    // paused or waiting one.
    m_start->setEnabled(!progress);
    m_running->setVisible(progress.has_value());
    // The card is already hidden at this point, so its old texts can stay until the next cycle
    // fills them.
    if (!progress)
        return;
    // A name given to the cycle wins. Without one, the rest stage reads "Break" and the others
    // read "Focus".
    m_runningTitle->setText(progress->name.value_or(
        progress->stage == FocusStage::rest ? QStringLiteral("Break") : QStringLiteral("Focus")));
    // A deadline means that time is running, so the end can be named. Without one the cycle stands
    // still, either waiting for the user to go on or paused.
    if (progress->deadline)
        m_runningSubtitle->setText(
            QStringLiteral("Ends at ") + TileDates::format(*progress->deadline, "jmm", CalendarContext::current()));
    else
        m_runningSubtitle->setText(progress->waiting ? QStringLiteral("Ready when you are") : QStringLiteral("Paused"));
}

// Each call refreshes the card and then books exactly one next call, which makes a chain that runs
// until m_ticker is cancelled.
void DeskSessionSheet::tick()
{
    refreshRunning();
    // The booked call may outlive the sheet, so it holds a guarded pointer and does nothing once
    // the sheet is destroyed.
    QPointer self(this);
    m_ticker = m_clock.after(1, [self] {
        if (self)
            self->tick();
    });
}

void DeskSessionSheet::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Looked up on showing, when the sheet has its place among its parents. A sheet can be shown
    // many times, and the unique connection keeps inkSwitches() from being called once per showing
    // for a single change.
    if (ViewEnvironment* environment = ViewEnvironment::find(this))
        connect(environment, &ViewEnvironment::changed, this, &DeskSessionSheet::inkSwitches, Qt::UniqueConnection);
    inkSwitches();
    // Cancels a tick that may still be booked before a new chain starts, so that two never run
    // side by side.
    m_ticker.cancel();
    tick();
}

void DeskSessionSheet::inkSwitches()
{
    // Qt's own switches keep the style's ink, which is dim on the dark ground: give them the scheme's.
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    for (QCheckBox* control : {m_awake, m_openApps}) {
        QPalette palette = control->palette();
        for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, Finish::text(scheme));
        // setColor() without a group sets the colour for all groups, the disabled one included.
        // These lines must therefore follow the loop, or disabled switches would look like enabled
        // ones.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, Finish::secondary(scheme));
        palette.setColor(QPalette::Disabled, QPalette::Text, Finish::secondary(scheme));
        // Setting a palette sends a change event and repaints the control, so an equal one is not
        // set again.
        if (palette != control->palette())
            control->setPalette(palette);
    }
}

// A hidden sheet needs no ticking. The next showEvent() refreshes the card at once and starts a
// new chain.
void DeskSessionSheet::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_ticker.cancel();
}

void DeskSessionSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The scheme is read at paint time, so each repaint uses the one in force.
    painter.fillRect(rect(), Finish::surface(ViewEnvironment::of(this).scheme));
}

} // namespace vesk
