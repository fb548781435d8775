/*
 * Shows either the start controls or a running countdown, and swaps the whole content whenever the
 * focus controller reports a change. Button clicks don't touch the layout themselves: they call
 * the controller or the model, and the progress signal leads back to a rebuild. While a deadline
 * exists, the timeline calls for a fresh ring on each tick; a paused countdown is drawn once. The
 * custom minutes live in the tile, not in the spin box, so they outlast these rebuilds.
 */
#include "app/tools/timer/TimerTile.h"

#include "app/focus/FocusCycleController.h"
#include "app/focus/FocusExperienceView.h"
#include "app/shell/VeskModel.h"
#include "app/tools/timer/TimerSoundSetting.h"
#include "shared/design/ClearLayout.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace vesk {

namespace {

// The share done as an arc over the track, with the time left and the state in the middle.
class TimerRing final : public QWidget {
public:
    TimerRing(double side, bool full, bool dense, QWidget* parent)
        : QWidget(parent), m_side(side), m_full(full), m_dense(dense)
    {
        setObjectName(QStringLiteral("timer-ring"));
        setFixedSize(int(side), int(side));
    }

    void set(double fraction, const QString& time, const QString& label)
    {
        // Clamped so that a share outside 0 to 1 can't draw less than nothing or more than a full
        // turn.
        m_fraction = std::clamp(fraction, 0.0, 1.0);
        m_time = time;
        m_label = label;
        setAccessibleName(label + QStringLiteral(", ") + time + QStringLiteral(" left"));
        update();
    }
    double fraction() const { return m_fraction; }
    QString time() const { return m_time; }
    QString label() const { return m_label; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const Environment environment = ViewEnvironment::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double line = m_full ? 8 : 5;
        // A pen is centred on its path, so the circle is inset by half the line width to keep the
        // stroke inside the widget. At side 140 with a line of 8, the circle is 132 across.
        const QRectF circle = QRectF(0, 0, m_side, m_side).adjusted(line / 2, line / 2, -line / 2, -line / 2);
        QPen track(Finish::line(environment.scheme), line, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(track);
        painter.drawEllipse(circle);
        // Skipped at zero, where the round caps could still leave a dot at the top. A share of
        // 0.25 spans 90 degrees, or 1440 sixteenths, negated to run clockwise.
        if (m_fraction > 0) {
            QPen arc(signal(environment.finish), line, Qt::SolidLine, Qt::RoundCap);
            painter.setPen(arc);
            // From twelve o'clock, clockwise (Qt's angles run counter-clockwise in sixteenths).
            painter.drawArc(circle, 90 * 16, -int(std::lround(m_fraction * 360 * 16)));
        }
        const FittedText time(m_time, {m_full ? 34.0 : m_dense ? 15.0 : 18.0, QFont::DemiBold, Fonts::Design::rounded});
        const FittedText label(m_label, {m_full ? 12.0 : 9.0});
        // The two texts and the one-pixel gap between them are centred as one block, so the time
        // sits slightly above the middle.
        const double height = time.height() + 1 + label.height();
        const double top = (m_side - height) / 2;
        // The width left for text between the strokes, with two pixels spare on each side: 140 -
        // 16 - 4 gives 120 in the full form.
        const double inner = m_side - 2 * line - 4;
        time.draw(painter, QRectF((m_side - inner) / 2, top, inner, time.height()), Finish::text(environment.scheme));
        label.draw(painter, QRectF((m_side - inner) / 2, top + time.height() + 1, inner, label.height()),
            Finish::secondary(environment.scheme));
    }

private:
    double m_side;
    bool m_full;
    bool m_dense;
    double m_fraction = 0;
    QString m_time;
    QString m_label;
};

ControlButton* symbolButton(const QString& symbol, const QString& label, const QString& id, QWidget* parent)
{
    auto* button = new ControlButton(QString(), false, true, parent);
    button->setSymbol(symbol);
    button->setAccessibleName(label);
    // An empty id leaves the object name unset, as for the skip button.
    if (!id.isEmpty())
        button->setObjectName(id);
    return button;
}

} // namespace

// The plain timer is tested first, as it is the one case that tells paused from counting. A plan
// of one round drops the counter; round 2 of 4 reads "Focus 2/4".
QString TimerTile::label(const FocusProgress& progress)
{
    if (progress.isTimer())
        return progress.deadline ? QStringLiteral("Timer") : QStringLiteral("Paused");
    if (progress.stage == FocusStage::rest)
        return QStringLiteral("Break");
    if (progress.plan.rounds < 2)
        return QStringLiteral("Focus");
    return QStringLiteral("Focus %1/%2").arg(progress.round).arg(progress.plan.rounds);
}

TimerTile::TimerTile(VeskModel& model, platform::clock::Clock& clock, bool compact, bool dense,
    std::function<void()> engage, QWidget* parent)
    : QWidget(parent),
      m_model(&model),
      m_focus(model.focusCycle()),
      m_sound(model.timerSound()),
      m_clock(clock),
      m_compact(compact),
      m_dense(dense),
      m_engage(std::move(engage)),
      m_timeline(clock)
{
    setObjectName(QStringLiteral("tile-content-timer"));
    m_stack = new QVBoxLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // Connected before the first build, so later changes arrive here without the host having to
    // refresh the tile.
    connect(&m_focus, &FocusCycleController::progressChanged, this, &TimerTile::rebuild);
    rebuild();
}

TimerTile::~TimerTile() = default;

bool TimerTile::running() const
{
    return m_focus.progress().has_value();
}

void TimerTile::rebuild()
{
    // The timeline stops and the ring pointer is cleared before the layout is emptied, so no tick
    // can reach a ring that is going away.
    m_timeline.stop();
    m_ring = nullptr;
    clearLayout(*m_stack);
    if (running())
        runningView();
    else
        idle();
}

void TimerTile::idle()
{
    m_stack->setSpacing(m_dense ? 5 : 8);
    // Undoes the centring that the running view sets on this same layout, which outlives both
    // contents.
    m_stack->setAlignment(Qt::Alignment());
    // Wraps an action so that the host's callback, if there is one, runs before it. The order
    // matters because the action may change the progress and so replace these controls.
    const auto engaged = [this](std::function<void()> action) {
        return [this, action = std::move(action)] {
            if (m_engage)
                m_engage();
            action();
        };
    };

    auto* grid = new QGridLayout();
    grid->setSpacing(5);
    for (std::size_t i = 0; i < presets.size(); ++i) {
        const int minutes = presets[i];
        auto* preset = new ControlButton(QString::number(minutes) + QStringLiteral("m"), false, true);
        preset->setAccessibleName(QString::number(minutes) + QStringLiteral(" minute timer"));
        preset->setObjectName(QStringLiteral("timer-%1").arg(minutes));
        preset->setMinimumWidth(10);
        preset->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(preset, &QAbstractButton::clicked, this, engaged([this, minutes] { m_focus.startTimer(minutes); }));
        // Three to a row: the fifth preset, 25 minutes at index 4, lands in row 1, column 1,
        // counting from zero.
        grid->addWidget(preset, int(i / 3), int(i % 3));
    }
    m_stack->addLayout(grid);

    auto* row = new QHBoxLayout();
    row->setSpacing(5);
    const FocusPlan plan = m_focus.plan();
    if (!m_compact) {
        auto* stepper = new QSpinBox();
        stepper->setObjectName(QStringLiteral("timer-custom"));
        stepper->setRange(1, 180);
        stepper->setSingleStep(1);
        stepper->setSuffix(QStringLiteral(" min"));
        // Set before the connection below, so restoring the kept minutes does not write them back.
        stepper->setValue(m_custom);
        connect(stepper, &QSpinBox::valueChanged, this, [this](int minutes) { m_custom = minutes; });
        row->addWidget(stepper);
        auto* start = new ControlButton(QStringLiteral("Start"), false, true);
        start->setObjectName(QStringLiteral("timer-start"));
        connect(start, &QAbstractButton::clicked, this, [this] { m_focus.startTimer(m_custom); });
        row->addWidget(start);
        row->addStretch(1);
    }
    auto* pomodoro =
        new ControlButton(m_compact ? QStringLiteral("Pomodoro")
                                    : QStringLiteral("Pomodoro · %1/%2").arg(plan.minutes).arg(plan.breakMinutes),
            true, true);
    pomodoro->setSymbol(QStringLiteral("brain.head.profile"));
    pomodoro->setObjectName(QStringLiteral("timer-pomodoro"));
    pomodoro->setToolTip(QStringLiteral("%1 min focus, %2 min break, %3 rounds")
                             .arg(plan.minutes)
                             .arg(plan.breakMinutes)
                             .arg(plan.rounds));
    if (m_compact)
        pomodoro->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(pomodoro, &QAbstractButton::clicked, this, engaged([this] { m_focus.startCycle(); }));
    row->addWidget(pomodoro);
    m_stack->addLayout(row);
    if (!m_compact) {
        auto* sound = new QCheckBox(QStringLiteral("Play a sound when time is up"));
        sound->setObjectName(QStringLiteral("timer-sound"));
        sound->setFont(wholePixelFont(TextStyle{12}).font);
        sound->setChecked(m_sound.on());
        connect(sound, &QCheckBox::toggled, &m_sound, &TimerSoundSetting::setOn);
        // Follows changes made elsewhere. The checkbox is the context object, so the connection
        // ends with it, and the blocker keeps setChecked from sending the value back to the
        // setting.
        connect(&m_sound, &TimerSoundSetting::onChanged, sound, [sound](bool on) {
            const QSignalBlocker quiet(sound);
            sound->setChecked(on);
        });
        m_stack->addWidget(sound);
    }
    m_stack->addStretch(1);
}

void TimerTile::runningView()
{
    // Needs progress to be present; rebuild checks running() before coming here.
    const FocusProgress& progress = *m_focus.progress();
    m_stack->setSpacing(m_dense ? 6 : 9);
    m_stack->setAlignment(Qt::AlignHCenter);
    m_ring = new TimerRing(ringSide(), !m_compact, m_dense, nullptr);
    m_stack->addWidget(m_ring, 0, Qt::AlignHCenter);

    auto* row = new QHBoxLayout();
    row->setSpacing(6);
    row->addStretch(1);
    // Captured by value in the click handler, so a click does what the button's symbol shows, even
    // if the state has moved on since it was built.
    const bool counting = progress.deadline.has_value();
    auto* toggle = symbolButton(counting ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
        counting ? QStringLiteral("Pause") : QStringLiteral("Resume"), QStringLiteral("timer-pause-resume"), nullptr);
    connect(toggle, &QAbstractButton::clicked, this, [this, counting] {
        if (m_engage)
            m_engage();
        counting ? m_focus.pause() : m_focus.resume();
    });
    row->addWidget(toggle);
    // Skipping applies to a break, so the button is left out during focus and plain timers.
    if (progress.stage == FocusStage::rest) {
        auto* skip = symbolButton(QStringLiteral("forward.fill"), QStringLiteral("Skip break"), QString(), nullptr);
        skip->setToolTip(QStringLiteral("Skip break"));
        connect(skip, &QAbstractButton::clicked, this, [this] {
            if (m_engage)
                m_engage();
            m_focus.skipBreak();
        });
        row->addWidget(skip);
    }
    auto* stop =
        symbolButton(QStringLiteral("stop.fill"), QStringLiteral("Stop"), QStringLiteral("timer-stop"), nullptr);
    stop->setToolTip(QStringLiteral("Stop"));
    connect(stop, &QAbstractButton::clicked, this, [this] {
        if (m_engage)
            m_engage();
        // Stopping goes through the model rather than the controller; the guarded pointer is
        // tested after the host's callback has run.
        if (m_model)
            m_model->endFocus();
    });
    row->addWidget(stop);
    row->addStretch(1);
    m_stack->addLayout(row);
    // Fills the new ring at once. For a paused countdown this is its one drawing, since without a
    // deadline the timeline is not started.
    tick(m_clock.now());
    // On the moments the shown second changes, as every other view of the countdown.
    if (const auto& deadline = m_focus.progress()->deadline)
        m_timeline.start(*deadline, [this](Date now) { tick(now); });
}

// The ring at `now`; a paused ring stands still.
void TimerTile::tick(Date now)
{
    // The ring is null while the idle controls show, and progress may already have ended by the
    // time a tick comes.
    if (!m_ring || !m_focus.progress())
        return;
    const FocusProgress& progress = *m_focus.progress();
    // The cast holds because runningView is the one place that sets m_ring to a widget, and that
    // widget is a TimerRing.
    static_cast<TimerRing*>(m_ring)->set(
        progress.fraction(now), FocusExperienceView::time(progress.seconds(now)), label(progress));
}

} // namespace vesk
