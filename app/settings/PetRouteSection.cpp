/*
 * Shows where the pet walks and passes the user's choices on. Control goes round in a loop: a
 * widget's handler calls the pet or the player, and their signals lead back to sync(), which
 * derives the list, the slider, the texts and the visibility from current state. Each picker entry
 * carries its meaning as item data, an int for a fixed route and a QUuid for a drawn area, so
 * handlers do not depend on labels or positions. The widgets are built once; only the picker's
 * entries are rebuilt.
 */
#include "app/settings/PetRouteSection.h"

#include "app/desktop-music/DesktopMusicController.h"
#include "app/pet/DeskCompanion.h"
#include "app/settings/SettingsForm.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Fonts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The stretch takes the spare width, so the control stays at the left at its own size. The line
// layout becomes a child of `rows`.
QHBoxLayout* leading(QVBoxLayout& rows, QWidget* control)
{
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->addWidget(control);
    line->addStretch(1);
    rows.addLayout(line);
    return line;
}

// The button has no parent yet; it gets one when its layout is placed in a widget. A null id
// leaves it unnamed.
ControlButton* button(const QString& text, const char* id)
{
    auto* made = new ControlButton(text);
    if (id)
        made->setObjectName(QString::fromLatin1(id));
    return made;
}

} // namespace

// The destination picker and the two help lines are made in the body, because settingsForm creates
// them inside a layout. sync() uses them all, so it has to come last.
PetRouteSection::PetRouteSection(DeskCompanion& pet, bool notchEnabled, DesktopMusicController& player, QWidget* parent)
    : QWidget(parent),
      m_pet(&pet),
      m_notchEnabled(notchEnabled),
      m_player(&player),
      m_destination(nullptr),
      m_panelGroup(new QWidget),
      m_distance(new QSlider(Qt::Horizontal)),
      m_fit(button(QStringLiteral("Fit to my panel…"), "desk-pet-fit-dock")),
      m_automatic(button(QStringLiteral("Restore automatic route"), "desk-pet-auto")),
      m_removeArea(button(QStringLiteral("Remove selected area"), "desk-pet-remove-area")),
      m_showPlayer(button(QStringLiteral("Show Live Music"), "desk-pet-show-live-music")),
      m_mark(button(QStringLiteral("Mark a widget on the desktop…"), "desk-pet-mark"))
{
    setObjectName(QStringLiteral("pet-route"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    m_destination = settingsForm::picker(*rows, "desk-pet-route", QStringLiteral("Destination"));

    // The distance, fit and restore rows share one parent, so sync() hides them with a single call
    // when the route is not the panel.
    auto* group = new QVBoxLayout(m_panelGroup);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(8);
    m_distance->setObjectName(QStringLiteral("desk-pet-distance"));
    m_distance->setAccessibleName(QStringLiteral("Panel walking distance"));
    m_distance->setFixedWidth(145);
    // Position 2 is 2 / 50 = 0.04 and position 50 is 1.0. Setting the range lifts the slider from
    // 0 to 2, which must happen before valueChanged is connected or it would store 0.04 as the
    // user's choice.
    m_distance->setRange(2, sliderSteps);
    m_distance->setSingleStep(1);
    m_distance->setPageStep(5);
    settingsForm::labelledRow(*group, QStringLiteral("Walking distance"), m_distance);
    leading(*group, m_fit);
    leading(*group, m_automatic);
    settingsForm::helpLine(*group,
        QStringLiteral(
            "Feet follow the visible panel edge automatically. Fit the route to choose where your pet turns."));
    rows->addWidget(m_panelGroup);

    leading(*rows, m_removeArea);
    leading(*rows, m_showPlayer);
    m_playerIssue = settingsForm::helpLine(*rows, QString());
    m_playerIssue->setObjectName(QStringLiteral("desk-pet-live-music-issue"));
    m_notchLine = settingsForm::helpLine(*rows, notchHint);
    m_notchLine->setObjectName(QStringLiteral("desk-pet-notch-hint"));
    leading(*rows, m_mark);
    settingsForm::helpLine(*rows,
        QStringLiteral(
            "Drag around a widget or group. Mark a new area if you move the widgets. You can save four areas."));

    // `activated` and `valueChanged` outside a sync come from the user only: what the pet sends
    // back is shown under a blocker, so it never stores again and never takes the desk over.
    connect(m_destination, &QComboBox::activated, this, [this](int index) {
        if (!m_pet || index < 0)
            return;
        const QVariant data = m_destination->itemData(index);
        CompanionDestination chosen;
        // The stored type tells the entries apart: a QUuid names an area, and anything else is the
        // int of a fixed route's Case.
        if (data.typeId() == QMetaType::QUuid)
            chosen = CompanionDestination::widget(data.toUuid());
        else
            chosen.kind = CompanionDestination::Case(data.toInt());
        // `activated` also fires when the current entry is picked again; that is not passed on as
        // a new choice.
        if (chosen != m_pet->selected())
            m_pet->select(chosen);
    });
    connect(m_distance, &QSlider::valueChanged, this, [this](int value) {
        if (m_pet)
            m_pet->setDockSpan(double(value) / sliderSteps);
    });
    connect(m_fit, &QAbstractButton::clicked, this, [this] {
        if (m_pet)
            m_pet->fitDock();
    });
    connect(m_automatic, &QAbstractButton::clicked, this, [this] {
        if (m_pet)
            m_pet->resetDockFit();
    });
    connect(m_removeArea, &QAbstractButton::clicked, this, [this] {
        // Asks the pet for its selection at the time of the click, so an area is removed only
        // while one is still selected.
        if (m_pet && m_pet->selected().kind == CompanionDestination::Case::widget)
            m_pet->remove(m_pet->selected().area);
    });
    connect(m_showPlayer, &QAbstractButton::clicked, this, [this] {
        if (m_player)
            m_player->setEnabled(true);
    });
    connect(m_mark, &QAbstractButton::clicked, this, [this] {
        if (m_pet)
            m_pet->markWidget();
    });

    connect(&pet, &DeskCompanion::preferencesChanged, this, &PetRouteSection::sync);
    connect(&player, &DesktopMusicController::enabledChanged, this, &PetRouteSection::sync);
    connect(&player, &DesktopMusicController::issueChanged, this, &PetRouteSection::sync);
    sync();
}

// The flag matters only to the notch hint, but sync() is the one place that decides visibility.
void PetRouteSection::setNotchEnabled(bool enabled)
{
    if (m_notchEnabled == enabled)
        return;
    m_notchEnabled = enabled;
    sync();
}

double PetRouteSection::distanceShown() const
{
    return double(m_distance->value()) / sliderSteps;
}

void PetRouteSection::sync()
{
    if (!m_pet)
        return;
    const CompanionDestination selected = m_pet->selected();
    {
        // Rebuilding moves the current index several times; the blocker keeps those passing states
        // from the picker's listeners.
        const QSignalBlocker quiet(m_destination);
        m_destination->clear();
        // These three entries must keep positions 0, 1 and 2, which the switch below relies on.
        m_destination->addItem(QStringLiteral("Under the notch"), int(CompanionDestination::Case::notch));
        m_destination->addItem(QStringLiteral("Around Live Music"), int(CompanionDestination::Case::liveMusic));
        m_destination->addItem(QStringLiteral("Along the panel"), int(CompanionDestination::Case::dock));
        // Stays -1 when the selected area is not among the pet's zones, and the picker then shows
        // no choice.
        int chosen = -1;
        switch (selected.kind) {
        case CompanionDestination::Case::notch:
            chosen = 0;
            break;
        case CompanionDestination::Case::liveMusic:
            chosen = 1;
            break;
        case CompanionDestination::Case::dock:
            chosen = 2;
            break;
        case CompanionDestination::Case::widget:
            break;
        }
        // Numbers follow the order of the zones, not their ids: with the first of two areas gone,
        // the second becomes "Widget area 1" and keeps its id.
        int number = 1;
        for (const WidgetBoundary& zone : m_pet->zones()) {
            // count() is read before the entry is added, so it is the index that entry will get: 3
            // for the first area. The test on `chosen` lets the first match win.
            if (selected.kind == CompanionDestination::Case::widget && zone.id == selected.area && chosen < 0)
                chosen = m_destination->count();
            m_destination->addItem(QStringLiteral("Widget area %1").arg(number++), QVariant::fromValue(zone.id));
        }
        m_destination->setCurrentIndex(chosen);
    }

    const bool dock = selected.kind == CompanionDestination::Case::dock;
    m_panelGroup->setVisible(dock);
    {
        // Without the blocker, showing a value would store its rounded form: 0.333 * 50 is 16.65,
        // shown as 17, which reads back as 0.34.
        const QSignalBlocker quiet(m_distance);
        const double shown = std::max(m_pet->dockSpan(), 0.04);
        m_distance->setValue(int(std::lround(shown * sliderSteps)));
    }
    m_automatic->setVisible(m_pet->hasDockFit());

    const bool area = selected.kind == CompanionDestination::Case::widget;
    // With the player gone this is false, so no button is offered that could do nothing.
    const bool playerOff = selected.kind == CompanionDestination::Case::liveMusic && m_player && !m_player->enabled();
    const bool notchOff = selected.kind == CompanionDestination::Case::notch && !m_notchEnabled;
    m_removeArea->setVisible(area);
    // area, playerOff and notchOff each need a different kind of destination, so at most one is
    // true and the panel route shows none of their widgets.
    m_showPlayer->setVisible(!area && playerOff);
    const auto issue = m_player ? m_player->issue() : std::nullopt;
    m_playerIssue->setText(issue.value_or(QString()));
    // The issue text is set each time but shown only beside the button that turns the player on.
    m_playerIssue->setVisible(!area && playerOff && issue.has_value());
    m_notchLine->setVisible(!area && !playerOff && notchOff);
    // Marking stops at the limit and is possible again at the first sync after the count drops
    // below it.
    m_mark->setEnabled(m_pet->zones().size() < DeskCompanion::mostZones);
}

} // namespace vesk
