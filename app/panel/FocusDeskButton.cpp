/*
 * Keeps one row of controls in step with the focus cycle controller. Each progressChanged signal
 * empties the row and builds it anew, either as the idle menu button or as the running row,
 * depending on whether there is progress. Presses call the engage callback if one is set and then
 * the model or its controller; they do not touch the row themselves, which changes only when the
 * signal arrives. Between signals the time left runs on its own, from a copy of the progress and a
 * tick that works only while it is visible.
 */
#include "app/panel/FocusDeskButton.h"

#include "app/focus/CountdownTick.h"
#include "app/focus/FocusCycleController.h"
#include "app/focus/FocusExperienceView.h"
#include "app/panel/PanelServices.h"
#include "shared/TileDates.h"
#include "app/shell/VeskModel.h"
#include "shared/CalendarContext.h"
#include "shared/Text.h"
#include "shared/design/ClearLayout.h"
#include "shared/design/ControlButton.h"
#include "shared/design/InkText.h"
#include "shared/design/Symbols.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace vesk {

namespace {

// Shared by the time, the symbols and the idle title, for measuring as well as drawing.
const TextStyle timeStyle{13};

// The time left of the running row. A live one on screen repaints itself when its shown second
// changes, and nothing else redraws for it; off screen it wakes for nothing.
class TimeLeft : public QWidget {
public:
    // Holds its own copy of the progress. It is never updated, because a change of progress makes
    // the button build a new TimeLeft.
    TimeLeft(platform::clock::Clock& clock, const FocusProgress& progress)
        : m_clock(clock), m_progress(progress), m_tick(clock)
    {
        setObjectName(QStringLiteral("focus-time"));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        if (live()) {
            setAccessibleName(QStringLiteral("Focus time remaining"));
        } else {
            setToolTip(m_progress.waiting ? QStringLiteral("Ready") : QStringLiteral("Paused"));
        }
        setAccessibleDescription(text());
    }

    QString text() const
    {
        // A row that is not live shows the stored remainder, which does not depend on the clock.
        if (!live())
            return FocusExperienceView::time(m_progress.remaining);
        // The clamp keeps the time within the segment: with a 1500 second segment, a moment 10
        // seconds past the deadline shows 0, and a clock set back to before the segment's start
        // shows 1500. The deadline must not lie before the segment's start, since std::clamp needs
        // its lower bound not to exceed the upper.
        const double length = m_progress.deadline->since(*m_progress.segmentStart);
        return FocusExperienceView::time(std::clamp(m_progress.deadline->since(m_clock.now()), 0.0, length));
    }
    QSize sizeHint() const override
    {
        const FittedText line(text(), timeStyle);
        // The least width keeps the buttons beside it from shifting as short times change; a
        // longer text still widens the row.
        return {int(std::ceil(std::max(FocusDeskButton::timeWidth, line.width()))), int(std::ceil(line.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const FittedText line(text(), timeStyle);
        line.draw(
            painter, QRectF(rect()), Finish::text(ViewEnvironment::of(this).scheme), Qt::AlignLeft | Qt::AlignVCenter);
    }

    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Qt can send a show event again, for instance when a window is restored, so a tick
        // already active is left alone.
        if (live() && !m_tick.active())
            arm();
    }
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // Nothing is lost by stopping: text() works from the clock, so the next show event starts
        // the tick again with the right time.
        m_tick.stop();
    }

private:
    // Both values are required because text() dereferences both.
    bool live() const { return m_progress.deadline && m_progress.segmentStart; }
    void arm()
    {
        m_tick.start(*m_progress.deadline, [this](Date) {
            setAccessibleDescription(text());
            // The new text may need another width, so the layout is told as well as the painter.
            updateGeometry();
            update();
        });
    }

    platform::clock::Clock& m_clock;
    FocusProgress m_progress;
    CountdownTick m_tick;
};

// A symbol that only shows, with a help text.
QWidget* symbolMark(const QString& symbol, const QString& help)
{
    auto* mark = new InkText(symbol, {}, timeStyle);
    mark->setToolTip(help);
    mark->setAccessibleName(help);
    mark->setFixedSize(16, 16);
    return mark;
}

// The idle control: the title beside the timer symbol, borderless, opening its menu on a press.
class StartMenu : public QAbstractButton {
public:
    explicit StartMenu(const QString& title) : m_menu(new QMenu(this))
    {
        setObjectName(QStringLiteral("focus-start"));
        setText(title);
        setAccessibleName(title);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The menu opens at the button's lower left corner. It has no items of its own until
        // aboutToShow, which popup emits before the menu appears, lets FocusDeskButton fill it.
        connect(this, &QAbstractButton::clicked, this, [this] { m_menu->popup(mapToGlobal(QPoint(0, height()))); });
    }
    QMenu* menu() const { return m_menu; }
    QSize sizeHint() const override
    {
        const FittedText line(text(), timeStyle);
        // Symbol, gap and title in the same sizes paintEvent uses; a change to one needs the
        // other.
        return {int(std::ceil(Symbols::side(timeStyle.size) + gap + line.width())), int(std::ceil(line.height()))};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
        if (isDown())
            ink.setAlphaF(0.72f);
        const double side = Symbols::side(timeStyle.size);
        Symbols::draw(painter, QStringLiteral("timer"), QRectF(0, (height() - side) / 2, side, side), ink);
        FittedText(text(), timeStyle)
            .draw(
                painter, QRectF(side + gap, 0, width() - side - gap, height()), ink, Qt::AlignLeft | Qt::AlignVCenter);
    }

private:
    static constexpr double gap = 5;
    QMenu* m_menu;
};

} // namespace

FocusDeskButton::FocusDeskButton(VeskModel& model, platform::clock::Clock& clock, std::function<void()> engage,
    const QString& idleTitle, bool offersCycle, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_clock(clock),
      m_engage(std::move(engage)),
      m_idleTitle(idleTitle),
      m_offersCycle(offersCycle)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    // The signal only tells of changes, so the direct rebuild below is what shows a timer that was
    // already running when the button was made.
    connect(&model.focusCycle(), &FocusCycleController::progressChanged, this, &FocusDeskButton::rebuild);
    rebuild();
}

FocusDeskButton::~FocusDeskButton() = default;

QMenu* FocusDeskButton::menu() const
{
    // StartMenu has no Q_OBJECT, so the type alone would match any QAbstractButton; the object
    // name is what picks it out and must stay its own. isHidden asks about the child itself, so a
    // button in a panel that is not on screen is still found.
    for (auto* start : findChildren<StartMenu*>(QStringLiteral("focus-start")))
        if (!start->isHidden())
            return start->menu();
    return nullptr;
}

QString FocusDeskButton::timeText() const
{
    // Found by object name for the same reason as in menu(): without Q_OBJECT, TimeLeft matches
    // like any QWidget.
    for (auto* time : findChildren<TimeLeft*>(QStringLiteral("focus-time")))
        if (!time->isHidden())
            return time->text();
    return {};
}

void FocusDeskButton::rebuild()
{
    clearLayout(*m_row);
    if (m_model.focusCycle().progress()) {
        buildRunning();
    } else {
        auto* start = new StartMenu(m_idleTitle);
        QMenu* menu = start->menu();
        // Filling waits for the menu to open, so the upcoming event is judged against the clock at
        // that moment and not when the button was built.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillMenu(*menu); });
        m_row->addWidget(start);
    }
    updateGeometry();
}

void FocusDeskButton::fillMenu(QMenu& menu)
{
    // Drops the items of the last opening; the menu owns them, so they are deleted and their
    // connections go with them.
    menu.clear();
    auto add = [&](const QString& title, std::function<void()> action) {
        // Titles can come from calendar events, and QMenu reads an ampersand as a shortcut marker,
        // hence the pass through Text::literalMnemonics.
        connect(menu.addAction(Text::literalMnemonics(title)), &QAction::triggered, this,
            [this, action = std::move(action)] {
                if (m_engage)
                    m_engage();
                action();
            });
    };
    const Date now = m_clock.now();
    // An event already under way is never offered: onDesk picks it, and it has started.
    if (const auto desk = AgendaEvent::onDesk(m_model.services().workAgenda(), now); desk && desk->start > now) {
        const CalendarContext calendar = CalendarContext::current();
        const QString at = TileDates::format(desk->start, "jmm", calendar);
        // The start is captured by value, so the timer ends at the time the item shows even if the
        // agenda changes while the menu is open.
        add(QStringLiteral("Until %1 · %2").arg(desk->title, at),
            [this, start = desk->start] { m_model.startFocus(start); });
        menu.addSeparator();
    }
    if (m_offersCycle) {
        add(QStringLiteral("Focus cycle"), [this] { m_model.focusCycle().startCycle(); });
        menu.addSeparator();
    }
    for (int minutes : {15, 25, 50})
        add(QStringLiteral("%1 minutes").arg(minutes), [this, minutes] { m_model.startFocus(minutes); });
}

void FocusDeskButton::buildRunning()
{
    // Call only while there is progress, as rebuild checks; the optional is dereferenced without a
    // test.
    const FocusProgress& progress = *m_model.focusCycle().progress();
    if (progress.stage == FocusStage::rest)
        m_row->addWidget(symbolMark(QStringLiteral("cup.and.saucer"), QStringLiteral("Break")));
    auto* time = new TimeLeft(m_clock, progress);
    m_row->addWidget(time);
    time->show(); // at once when the row is on screen, so its countdown starts now

    // No deadline also covers a segment that is waiting to begin, so the same button then offers
    // to resume it.
    const bool paused = !progress.deadline;
    auto* toggle = new ControlButton(QString(), false, true);
    toggle->setObjectName(QStringLiteral("focus-pause-resume"));
    toggle->setSymbol(paused ? QStringLiteral("play.fill") : QStringLiteral("pause.fill"));
    toggle->setAccessibleName(paused ? QStringLiteral("Resume focus") : QStringLiteral("Pause focus"));
    // Capturing paused by value is enough, because a change of progress replaces this button with
    // a new one.
    connect(toggle, &QAbstractButton::clicked, this, [this, paused] {
        if (m_engage)
            m_engage();
        if (paused)
            m_model.focusCycle().resume();
        else
            m_model.focusCycle().pause();
    });
    m_row->addWidget(toggle);

    auto* end = new ControlButton(QString(), false, true);
    end->setObjectName(QStringLiteral("focus-end"));
    end->setSymbol(QStringLiteral("stop.fill"));
    end->setAccessibleName(QStringLiteral("End focus timer"));
    end->setToolTip(QStringLiteral("End focus timer"));
    connect(end, &QAbstractButton::clicked, this, [this] {
        if (m_engage)
            m_engage();
        // Ending goes through the model, as the timed starts do, while pause, resume and the
        // cycle's start call the controller directly.
        m_model.endFocus();
    });
    m_row->addWidget(end);
}

} // namespace vesk
