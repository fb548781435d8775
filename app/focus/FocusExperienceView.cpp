/*
 * Builds the focus card once and afterwards only changes the texts, selections and visibility of
 * its widgets. The builders called by the constructor create the rows and keep pointers to the
 * parts that vary. Clicks go to the controller, and its signals lead back to refresh(), which
 * reads plan, progress and journal afresh and spreads them over the widgets. Whether progress
 * exists decides between the idle column with its options and the running column. The countdown
 * itself is left to the face, which refresh() supplies with the current progress.
 */
#include "app/focus/FocusExperienceView.h"

#include "app/focus/FocusCycleController.h"
#include "app/focus/FocusFace.h"
#include "app/panel/FocusDeskButton.h"
#include "app/pet/DeskCompanion.h"
#include "app/shell/VeskModel.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "shared/design/SegmentedControl.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

// The plan's choices; a stored value that is none of them selects no segment.
const std::vector<std::int64_t> focusChoices{15, 25, 50};
const std::vector<std::int64_t> breakChoices{5, 10, 15};
const std::vector<std::int64_t> roundChoices{2, 4, 6};
const SegmentedControl::Style pickerStyle{TextStyle{12, QFont::Medium}, 20, 0, 2, 4, 7, 5, 290};

// Turns a value into the index of its segment: in focusChoices, 25 selects index 1, while 30 is
// not found and clears the selection, so the picker never shows a choice the plan does not hold.
void select(SegmentedControl& picker, const std::vector<std::int64_t>& choices, std::int64_t value)
{
    const auto found = std::find(choices.begin(), choices.end(), value);
    picker.setSelected(found == choices.end() ? std::nullopt : std::optional<int>(int(found - choices.begin())));
}

// The "Session options" disclosure: a chevron and the title; pressing it opens or closes the group.
class Disclosure final : public QAbstractButton {
public:
    explicit Disclosure(const QString& title)
    {
        setObjectName(QStringLiteral("focus-options"));
        setText(title);
        setAccessibleName(title);
        // A checkable button flips its own state on each press. paintEvent() picks the chevron
        // from that state, and the toggled signal shows or hides the group, so no separate open
        // flag is needed.
        setCheckable(true);
        // The button stays at its size hint, so only the chevron and title react to a press and
        // not the rest of the row.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override
    {
        const FittedText line(text(), style);
        // Both sides are rounded up, because cutting off a fraction of a pixel would leave the
        // title less room than it was measured to need.
        return {int(std::ceil(Symbols::side(style.size) + gap + line.width())), int(std::ceil(line.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
        const double side = Symbols::side(style.size);
        Symbols::draw(painter, isChecked() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
            QRectF(0, (height() - side) / 2, side, side), ink);
        FittedText(text(), style)
            .draw(
                painter, QRectF(side + gap, 0, width() - side - gap, height()), ink, Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    // sizeHint() and paintEvent() must use the same style and gap; otherwise the title would be
    // drawn into a width measured for something else.
    static inline const TextStyle style{12};
    static constexpr double gap = 5;
};

// Stacks the children from top to bottom, each at its own width on the left edge. Adding a child
// to the layout makes the box its parent, which is why callers can pass widgets made without one
// and need not delete them.
QWidget* column(QWidget* parent, double spacing, std::initializer_list<QWidget*> children)
{
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(spacing));
    for (QWidget* child : children)
        layout->addWidget(child, 0, Qt::AlignLeft);
    return box;
}

// One figure of the daily summary: the value above its label.
QWidget* figure(QWidget* parent, InkText*& value, const QString& label, const QString& name)
{
    // The parameter is a reference to a pointer, so this assignment sets the caller's member,
    // through which refresh() later replaces the initial 0.
    value = new InkText(QString(), QStringLiteral("0"), TextStyle{19, QFont::DemiBold});
    value->setNumeric();
    auto* box = column(parent, 4, {value, new FittedLabel(label, TextStyle{11}, FittedLabel::Ink::secondary)});
    box->setObjectName(name);
    return box;
}

} // namespace

FocusExperienceView::FocusExperienceView(
    VeskModel& model, platform::clock::Clock& clock, const DeskCompanion* pet, QWidget* parent)
    : QWidget(parent), m_model(model), m_focus(model.focusCycle()), m_clock(clock), m_pet(pet)
{
    setObjectName(QStringLiteral("focus-experience"));
    auto* card = new QVBoxLayout(this);
    card->setContentsMargins(int(padding), int(padding), int(padding), int(padding));
    card->setSpacing(21);
    // The builders set the member pointers that refresh() uses without a null check, so all of
    // them must have run before the first refresh() at the end. The order of these calls is also
    // the order of the rows on the card.
    card->addWidget(header());
    card->addWidget(mainRow());
    card->addWidget(options());
    // This plain widget only reserves one pixel of height in the layout. The card's own
    // paintEvent() finds it by its object name and draws the line there, so the name must be the
    // same in both places.
    auto* divider = new QWidget(this);
    divider->setObjectName(QStringLiteral("focus-divider"));
    divider->setFixedHeight(1);
    card->addWidget(divider);
    card->addWidget(summary());

    connect(&m_focus, &FocusCycleController::planChanged, this, &FocusExperienceView::refresh);
    connect(&m_focus, &FocusCycleController::progressChanged, this, &FocusExperienceView::refresh);
    connect(&m_focus, &FocusCycleController::journalChanged, this, &FocusExperienceView::refresh);
    // Without a pet there is nothing to listen to. Qt drops the connection when either side is
    // destroyed, and m_pet, a QPointer, then reads as null in refresh().
    if (pet)
        connect(pet, &DeskCompanion::enabledChanged, this, &FocusExperienceView::refresh);
    refresh();
}

FocusExperienceView::~FocusExperienceView() = default;

QString FocusExperienceView::time(double seconds)
{
    // Past any time a record can hold, so the whole seconds always fit.
    const double up = std::isfinite(seconds) && seconds > 0 ? std::ceil(std::min(seconds, 1e12)) : 0;
    const auto whole = static_cast<long long>(up);
    // Only seconds wrap at 60: 59.2 rounds up to 60 and gives "1:00", and 3725 gives "62:05".
    // Zero, negative, infinite and NaN input have all become 0 above and give "0:00".
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

QWidget* FocusExperienceView::header()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column(row, 5,
        {new InkText(QString(), QStringLiteral("A little room to focus."),
             TextStyle{22, QFont::DemiBold, Fonts::Design::standard, -0.7}),
            new FittedLabel(QStringLiteral("One thing at a time. A proper break in between."), TextStyle{12},
                FittedLabel::Ink::secondary)}));
    // The stretch takes all the spare width, which keeps the text at the left edge and the
    // headphones at the right.
    layout->addStretch(1);
    auto* mark =
        new InkText(QStringLiteral("headphones"), QString(), TextStyle{26, QFont::ExtraLight}, InkText::Ink::accent);
    mark->setFixedSize(26, 26);
    layout->addWidget(mark, 0, Qt::AlignTop);
    return row;
}

QWidget* FocusExperienceView::mainRow()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(28);
    m_face = new FocusFace(m_clock, row);
    layout->addWidget(m_face, 0, Qt::AlignVCenter);

    // Idle: the plan in two lines, then the cycle and the single timers.
    m_planLine = new InkText(QString(), QString(), TextStyle{15, QFont::Medium});
    m_planLine->setNumeric();
    m_roundsLine = new FittedLabel(QString(), TextStyle{12}, FittedLabel::Ink::secondary, 2);
    auto* start = new ControlButton(QStringLiteral("Start focus cycle"), true);
    start->setObjectName(QStringLiteral("focus-cycle-start"));
    // The result can be ignored, since a refused start leaves the controller's progress as it was
    // and the idle column simply stays.
    connect(start, &QAbstractButton::clicked, this, [this] { m_focus.startCycle(); });
    auto* starts = new QWidget();
    auto* startsLayout = new QHBoxLayout(starts);
    startsLayout->setContentsMargins(0, 0, 0, 0);
    startsLayout->addWidget(start);
    startsLayout->addWidget(new FocusDeskButton(m_model, m_clock, {}, QStringLiteral("Single timer"), false));
    startsLayout->addStretch(1);
    m_idle = column(row, 13, {m_planLine, m_roundsLine, starts});
    m_roundsLine->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // Running: what runs, its controls, and during a break the way out of it.
    m_title = new InkText(QString(), QString(), TextStyle{19, QFont::Medium, Fonts::Design::standard, -0.5});
    m_subtitle = new FittedLabel(QString(), TextStyle{12}, FittedLabel::Ink::secondary);
    m_skip = new ControlButton(QStringLiteral("Skip break"), false, true);
    m_skip->setObjectName(QStringLiteral("focus-skip-break"));
    connect(m_skip, &QAbstractButton::clicked, this, [this] { m_focus.skipBreak(); });
    m_running = column(row, 13, {m_title, m_subtitle, new FocusDeskButton(m_model, m_clock), m_skip});

    // Both columns sit in one stack, and refresh() shows exactly one of them. A box layout gives
    // hidden widgets no space, so the visible column takes the whole place beside the face. Adding
    // the columns here also moves them from row to controls as their parent.
    auto* controls = new QWidget(row);
    auto* stack = new QVBoxLayout(controls);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(m_idle);
    stack->addWidget(m_running);
    layout->addWidget(controls, 1, Qt::AlignVCenter);
    return row;
}

QWidget* FocusExperienceView::options()
{
    m_options = new QWidget(this);
    auto* layout = new QVBoxLayout(m_options);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_disclosure = new Disclosure(QStringLiteral("Session options"));
    layout->addWidget(m_disclosure, 0, Qt::AlignLeft);

    m_optionsContent = new QWidget(m_options);
    auto* content = new QVBoxLayout(m_optionsContent);
    content->setContentsMargins(0, 13, 0, 0);
    content->setSpacing(13);
    // Builds one labelled picker and ties it to one member of the plan. The picker reference fills
    // the view's pointer for refresh(), and the pointer to member says which value a choice
    // changes, so the same code serves all three rows.
    const auto pickerRow = [&](const QString& label, SegmentedControl*& picker,
                               const std::vector<std::int64_t>& choices, const QString& unit,
                               std::int64_t FocusPlan::*field) {
        auto* row = new QWidget(m_optionsContent);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        auto* name = new FittedLabel(label, TextStyle{12});
        name->setFixedWidth(60);
        rowLayout->addWidget(name);
        // The labels keep the order of choices, because the click handler uses the segment's index
        // to look up the value. Under Focus, index 1 reads "25 min" and stands for choices.at(1),
        // which is 25.
        QStringList texts;
        for (const std::int64_t choice : choices)
            texts << QString::number(choice) + unit;
        picker = new SegmentedControl(texts, pickerStyle, row);
        picker->setObjectName(QStringLiteral("focus-plan-") + label.toLower());
        picker->setAccessibleName(label);
        rowLayout->addWidget(picker, 1);
        rowLayout->addStretch(1);
        // The handler runs long after this lambda's call has ended. It therefore copies field, but
        // holds choices by reference, which works because the vectors passed below live at
        // namespace scope; a local vector would be gone by the first click.
        connect(picker, &SegmentedControl::chosen, this, [this, &choices, field](int index) {
            // One member is changed in a copy of the whole plan, so setPlan() receives the other
            // members as plan() gave them.
            FocusPlan plan = m_focus.plan();
            plan.*field = choices.at(std::size_t(index));
            m_focus.setPlan(plan);
            refresh(); // a refused choice shows the stored value again
        });
        content->addWidget(row);
    };
    pickerRow(QStringLiteral("Focus"), m_minutes, focusChoices, QStringLiteral(" min"), &FocusPlan::minutes);
    pickerRow(QStringLiteral("Break"), m_breakMinutes, breakChoices, QStringLiteral(" min"), &FocusPlan::breakMinutes);
    pickerRow(QStringLiteral("Rounds"), m_rounds, roundChoices, QString(), &FocusPlan::rounds);
    m_automatic = new QCheckBox(QStringLiteral("Start the next focus round automatically"), m_optionsContent);
    m_automatic->setObjectName(QStringLiteral("focus-auto-next"));
    m_automatic->setFont(wholePixelFont(TextStyle{12}).font);
    // This signal follows each change of the box's state, also one made by setChecked(), so code
    // that only displays the plan has to block it, as refresh() does.
    connect(m_automatic, &QCheckBox::toggled, this, [this](bool on) {
        FocusPlan plan = m_focus.plan();
        plan.automaticNextRound = on;
        m_focus.setPlan(plan);
        refresh();
    });
    content->addWidget(m_automatic);
    content->addWidget(new FittedLabel(
        QStringLiteral("Breaks start after each focus round. By default, the next focus round waits for you."),
        TextStyle{11}, FittedLabel::Ink::secondary, 2));
    layout->addWidget(m_optionsContent);
    // The content starts hidden to match the disclosure, which starts unchecked; from then on the
    // connection keeps the two in step. The first toggle would otherwise hide nothing or show what
    // is already there.
    m_optionsContent->setVisible(false);
    connect(m_disclosure, &QAbstractButton::toggled, m_optionsContent, &QWidget::setVisible);
    return m_options;
}

QWidget* FocusExperienceView::summary()
{
    auto* row = new QWidget(this);
    row->setObjectName(QStringLiteral("focus-daily-summary"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(26);
    layout->addWidget(
        figure(row, m_todayMinutes, QStringLiteral("Focus today"), QStringLiteral("focus-today")), 0, Qt::AlignVCenter);
    layout->addWidget(
        figure(row, m_todayRounds, QStringLiteral("Rounds completed"), QStringLiteral("focus-rounds-completed")), 0,
        Qt::AlignVCenter);
    layout->addStretch(1);
    auto* note = new QWidget(row);
    auto* lines = new QVBoxLayout(note);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    for (const QString& line : {QStringLiteral("Saved on this computer."), QStringLiteral("Last seven days.")})
        lines->addWidget(new FittedLabel(line, TextStyle{10}, FittedLabel::Ink::secondary), 0, Qt::AlignRight);
    note->setObjectName(QStringLiteral("focus-saved-note"));
    // The two short labels form one note, so their container carries the complete text as a single
    // accessible name.
    note->setAccessibleName(QStringLiteral("Saved on this computer.\nLast seven days."));
    layout->addWidget(note, 0, Qt::AlignVCenter);
    return row;
}

// Brings every changing part of the card up to date, whichever signal or handler called it. It
// keeps no state of its own and compares nothing, so repeated calls give the same picture for the
// same plan, progress, journal, pet and time.
void FocusExperienceView::refresh()
{
    const auto& progress = m_focus.progress();
    // plan() returns by value; binding the result to a const reference keeps that one object alive
    // until the end of this method.
    const FocusPlan& plan = m_focus.plan();
    // The face returns early when neither argument has changed, so a refresh caused by the journal
    // or the pet does not restart its countdown timer.
    m_face->set(progress, plan.minutes);

    // These three calls split the card in two states. While something runs, the options disappear
    // as a whole but the disclosure keeps its checked state, so they come back open or closed as
    // they were left.
    m_idle->setVisible(!progress);
    m_running->setVisible(progress.has_value());
    m_options->setVisible(!progress);
    m_planLine->setText(QStringLiteral("%1 min focus · %2 min break").arg(plan.minutes).arg(plan.breakMinutes));
    // The pet is promised only while one is on the desk.
    const QString company =
        m_pet && m_pet->enabled() ? QStringLiteral(" Your pet keeps you quiet company.") : QString();
    m_roundsLine->setText(QStringLiteral("%1 rounds.").arg(plan.rounds) + company);
    select(*m_minutes, focusChoices, plan.minutes);
    select(*m_breakMinutes, breakChoices, plan.breakMinutes);
    select(*m_rounds, roundChoices, plan.rounds);
    {
        // Without the blocker, a changed setChecked() would emit toggled, and the handler would
        // call setPlan() and refresh() again from inside this refresh. The inner block ends the
        // blocking right after the call, so the user's own clicks are still heard.
        const QSignalBlocker quiet(m_automatic);
        m_automatic->setChecked(plan.automaticNextRound);
    }
    if (progress) {
        const FocusProgress& p = *progress;
        // Rest is tested before waiting, so any progress in the rest stage reads "Take a breath."
        // even if it is also marked as waiting.
        m_title->setText(p.stage == FocusStage::rest ? QStringLiteral("Take a breath.")
                : p.waiting                          ? QStringLiteral("Ready when you are.")
                                                     : QStringLiteral("Make this time yours."));
        // A single timer has no rounds to count and shows its name; one begun by startTimer()
        // reads "Timer", and only a missing name gives the general text. For a cycle the total
        // comes from the plan inside the progress, not from the plan read above, so round 2 of a
        // four-round cycle reads "Round 2 of 4" whatever the pickers now show.
        m_subtitle->setText(p.single ? p.name.value_or(QStringLiteral("Single focus timer"))
                                     : QStringLiteral("Round %1 of %2").arg(p.round).arg(p.plan.rounds));
        m_skip->setVisible(p.stage == FocusStage::rest);
    } else {
        m_title->setText(QString());
        m_subtitle->setText(QString());
    }

    const FocusDay today = m_focus.journal().today(m_clock.now(), CalendarContext::current());
    // Only full minutes count: 119 seconds divide to about 1.98 and show "1 min", while 120
    // seconds show "2 min".
    m_todayMinutes->setText(
        QString::number(static_cast<long long>(std::trunc(today.seconds / 60))) + QStringLiteral(" min"));
    m_todayRounds->setText(QString::number(today.completed));
}

QString FocusExperienceView::faceStage() const
{
    return m_face->stage();
}

QString FocusExperienceView::faceTime() const
{
    return m_face->time();
}

QString FocusExperienceView::faceStatus() const
{
    return m_face->status();
}

QString FocusExperienceView::title() const
{
    return m_title->text();
}

QString FocusExperienceView::subtitle() const
{
    return m_subtitle->text();
}

bool FocusExperienceView::optionsOpen() const
{
    // The button is asked rather than the content's visibility, because the content is also
    // invisible while the whole options row is hidden.
    return m_disclosure->isChecked();
}

void FocusExperienceView::paintEvent(QPaintEvent*)
{
    const ColorScheme scheme = ViewEnvironment::of(this).scheme;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The outline is one pixel wide and centred on its path. Moving the path in by half a pixel
    // keeps the stroke inside the widget: at a width of 400 the path runs from 0.5 to 399.5 and
    // the stroke covers 0 to 400.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(shape, Finish::surface(scheme));
    painter.setPen(QPen(Finish::line(scheme), 1));
    painter.drawPath(shape);
    // The divider between the rows and the summary.
    if (auto* divider = findChild<QWidget*>(QStringLiteral("focus-divider"))) {
        // The line takes its place from the laid-out divider, converted to the card's coordinates,
        // so it follows the layout. The card is painted before its children, and the plain divider
        // draws nothing over it.
        const QRect line = QRect(divider->mapTo(this, QPoint(0, 0)), divider->size());
        painter.fillRect(line, Finish::line(scheme));
    }
}

} // namespace vesk
