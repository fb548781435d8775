/*
 * Shows the playback position as a slider with the elapsed time and a button for the time left or
 * the length, and turns slider moves into seeks. `redraw()` sets every part from the services'
 * playback, and signals, user input and a repeating timer all lead to it. While the user picks a
 * position, and until the player has dealt with the seek, `m_scrub` replaces the player's own
 * position. The timer runs only while a track with a usable length plays on screen and the slider
 * is not held.
 */
#include "app/panel/PlaybackPositionControl.h"

#include "app/music/MusicSignalView.h"
#include "app/panel/PanelServices.h"
#include "shared/design/FittedText.h"
#include "shared/design/ViewEnvironment.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

const TextStyle timeStyle{9, QFont::Normal, Fonts::Design::monospaced};

// Rounded up so that a fractional width or height does not cut off the text.
QSize timeSize(const QString& text)
{
    const FittedText line(text, timeStyle);
    return {int(std::ceil(line.width())), int(std::ceil(line.height()))};
}

void paintTime(QWidget& view, const QString& text, Qt::Alignment alignment)
{
    QPainter painter(&view);
    painter.setRenderHint(QPainter::Antialiasing);
    FittedText(text, timeStyle)
        .draw(painter, view.rect(), Finish::secondary(ViewEnvironment::of(&view).scheme), alignment);
}

// A time in the secondary ink; what it reads is its accessible name's subject.
class TimeText final : public QWidget {
public:
    explicit TimeText(QWidget* parent) : QWidget(parent) {}
    // Setting this field repaints nothing: the caller must follow with `updateGeometry()` and
    // `update()`, as `redraw()` does.
    QString text;
    QSize sizeHint() const override { return timeSize(text); }

protected:
    void paintEvent(QPaintEvent*) override { paintTime(*this, text, Qt::AlignLeft | Qt::AlignVCenter); }
};

// The borderless button with the time left or the length.
class TimeButton final : public QAbstractButton {
public:
    // The button can be reached with the Tab key, but a click does not move the focus to it.
    explicit TimeButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::TabFocus); }
    QSize sizeHint() const override { return timeSize(text()); }

protected:
    void paintEvent(QPaintEvent*) override { paintTime(*this, text(), Qt::AlignRight | Qt::AlignVCenter); }
};

// The track's length when it is one the slider can span.
std::optional<double> length(const NowPlaying& playback)
{
    // Missing, infinite, NaN, zero and negative lengths all count as no length. `redraw()` divides
    // by the result and relies on this.
    if (playback.duration && std::isfinite(*playback.duration) && *playback.duration > 0)
        return playback.duration;
    return std::nullopt;
}

} // namespace

// Fractions are cut off and minutes are not split into hours: 75.9 gives "1:15" and 3725 gives
// "62:05". The upper limit also keeps infinity from reaching the integer cast.
QString PlaybackPositionControl::timecode(double seconds)
{
    constexpr double limit = 2'592'000;                           // 30 days
    const double s = seconds >= 0 ? std::min(seconds, limit) : 0; // NaN fails the comparison too
    const auto whole = static_cast<qint64>(s);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

PlaybackPositionControl::PlaybackPositionControl(PanelServices& services, platform::clock::Clock& clock, bool compact,
    std::optional<double> waveWidth, MusicAppearance appearance, QWidget* parent)
    : QWidget(parent),
      m_services(&services),
      m_clock(clock),
      m_compact(compact),
      m_waveWidth(waveWidth),
      m_appearance(appearance),
      m_title(services.playback().title)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("music-position"));
    m_slider->setAccessibleName(QStringLiteral("Playback position"));
    m_slider->setFixedHeight(compact ? 14 : 20);
    column->addWidget(m_slider);

    m_times = new QHBoxLayout();
    m_times->setContentsMargins(0, 0, 0, 0);
    m_times->setSpacing(0);
    m_elapsed = new TimeText(this);
    m_times->addWidget(m_elapsed, 0, Qt::AlignVCenter);
    m_times->addStretch(1);
    if (waveWidth) {
        // `m_wave` exists only when a width was given, so other methods test it before use.
        m_wave = new MusicSignalView(services, clock, appearance, m_onScreen, this);
        m_wave->setFixedSize(int(std::lround(*waveWidth)), 10);
        m_times->addWidget(m_wave, 0, Qt::AlignVCenter);
        m_times->addStretch(1);
    }
    m_button = new TimeButton(this);
    m_button->setObjectName(QStringLiteral("music-time"));
    m_times->addWidget(m_button, 0, Qt::AlignVCenter);
    column->addLayout(m_times);

    connect(m_slider, &QSlider::valueChanged, this, &PlaybackPositionControl::moved);
    // Holding the slider stops the timer, so playback does not pull the handle from under the
    // pointer.
    connect(m_slider, &QSlider::sliderPressed, this, [this] {
        m_editing = true;
        updateTimeline();
    });
    connect(m_slider, &QSlider::sliderReleased, this, &PlaybackPositionControl::released);
    connect(m_button, &QAbstractButton::clicked, this, [this] {
        // The button's text is not changed here; it follows when `remainingTimeChanged` leads to
        // `redraw()`.
        if (m_services)
            m_services->setRemainingTime(!m_services->remainingTime());
    });

    connect(&services, &PanelServices::playbackChanged, this, [this] {
        // A new title drops the scrub, so a position picked in the old track is not shown in the
        // new one.
        if (m_services && m_services->playback().title != m_title) {
            m_title = m_services->playback().title;
            m_scrub.reset();
        }
        redraw();
    });
    connect(&services, &PanelServices::musicBusyChanged, this, [this] {
        // Once the player is no longer busy, its own position takes over from the scrub. During a
        // drag the scrub still belongs to the user and stays.
        if (m_services && !m_services->musicBusy() && !m_editing)
            m_scrub.reset();
        redraw();
    });
    connect(&services, &PanelServices::positionChanged, this, &PlaybackPositionControl::redraw);
    connect(&services, &PanelServices::remainingTimeChanged, this, &PlaybackPositionControl::redraw);
    connect(&services, &QObject::destroyed, this, [this] { m_timeline.cancel(); });
    redraw();
}

PlaybackPositionControl::~PlaybackPositionControl()
{
    // The timer's callback uses this object, so it must not fire after destruction.
    m_timeline.cancel();
}

void PlaybackPositionControl::setOnScreen(bool onScreen)
{
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    if (m_wave)
        m_wave->setSurfaceVisible(onScreen);
    // Brings the position up to date on return to the screen, and starts or stops the timer
    // through `updateTimeline()`.
    redraw();
}

void PlaybackPositionControl::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A widget can be shown many times; the unique connection keeps `redraw()` from running once
    // per showing for each change.
    if (ViewEnvironment* environment = ViewEnvironment::find(this))
        connect(environment, &ViewEnvironment::changed, this, &PlaybackPositionControl::redraw, Qt::UniqueConnection);
}

void PlaybackPositionControl::setAppearance(const MusicAppearance& appearance)
{
    m_appearance = appearance;
    if (m_wave)
        m_wave->setAppearance(appearance);
}

QString PlaybackPositionControl::elapsedText() const
{
    return static_cast<TimeText*>(m_elapsed)->text;
}

double PlaybackPositionControl::seconds(int value) const
{
    // Reverses the scale set in `redraw()`: at 10 units per second, 755 is 75.5 seconds.
    return value / m_unitsPerSecond;
}

void PlaybackPositionControl::redraw()
{
    const std::optional<double> d = m_services ? length(m_services->playback()) : std::nullopt;
    // Without a usable length the whole control is hidden, and `updateTimeline()` then cancels the
    // timer.
    setHidden(!d);
    if (!d) {
        updateTimeline();
        return;
    }
    const PanelServices& services = *m_services;
    // The scrub wins over the player's position, and neither may pass the end of the track.
    m_position = std::min(*d, m_scrub.value_or(services.playback().position(m_clock)));

    // Tenths of a second, fewer for lengths that would not fit the slider's integers.
    m_unitsPerSecond = std::min(10.0, double(1 << 30) / *d);
    // `setRange()` and `setValue()` can emit `valueChanged`. The flag tells `moved()` that the
    // change is not the user's; without it a redraw could seek the player.
    m_settingSlider = true;
    // A track of 200 seconds gets the range 0 to 2000, a single step of 10 (one second) and a page
    // step of 100 (ten seconds).
    m_slider->setRange(0, int(std::floor(*d * m_unitsPerSecond)));
    // For extremely long tracks the scale can round to 0, and a step of 0 would leave the keys
    // without effect.
    m_slider->setSingleStep(std::max(1, int(std::lround(m_unitsPerSecond))));
    m_slider->setPageStep(std::max(1, int(std::lround(10 * m_unitsPerSecond))));
    m_slider->setValue(int(std::lround(std::max(0.0, m_position) * m_unitsPerSecond)));
    m_settingSlider = false;
    m_slider->setEnabled(!services.musicBusy());
    const QColor ink = Finish::text(ViewEnvironment::of(this).scheme);
    // Redraws are frequent, so the palette is set only when the ink differs, which avoids needless
    // style updates.
    if (m_slider->palette().color(QPalette::Highlight) != ink) {
        QPalette tint = m_slider->palette();
        tint.setColor(QPalette::Highlight, ink);
        m_slider->setPalette(tint);
    }

    auto* elapsed = static_cast<TimeText*>(m_elapsed);
    elapsed->text = timecode(m_position);
    elapsed->setAccessibleName(QStringLiteral("Elapsed ") + elapsed->text);
    // Elapsed and left are each rounded down: at 75.5 of 200 seconds they read 1:15 and 2:04, one
    // second short of 3:20 together.
    const QString left = timecode(*d - m_position);
    if (services.remainingTime()) {
        m_button->setText(QStringLiteral("\u2212") + left);
        m_button->setAccessibleName(QStringLiteral("Remaining ") + left);
        m_button->setToolTip(QStringLiteral("Show track duration"));
    } else {
        m_button->setText(timecode(*d));
        m_button->setAccessibleName(QStringLiteral("Duration ") + timecode(*d));
        m_button->setToolTip(QStringLiteral("Show time remaining"));
    }
    // The texts may have changed width, so the layout must ask for their size hints again.
    elapsed->updateGeometry();
    m_button->updateGeometry();
    elapsed->update();
    m_button->update();
    updateTimeline();
}

void PlaybackPositionControl::updateTimeline()
{
    const bool runs =
        m_services && length(m_services->playback()) && m_onScreen && m_services->playback().isPlaying && !m_editing;
    if (!runs) {
        m_timeline.cancel();
        return;
    }
    // A timer already set is kept, so redraws caused by signals do not push the next tick back.
    if (m_timeline.active())
        return;
    m_timeline = m_clock.after(redrawInterval, [this] {
        // Emptied before `redraw()`, so that `updateTimeline()` finds no active timer and sets the
        // next one. The ticking is a chain of single shots.
        m_timeline = {};
        redraw();
    });
}

// During a drag this only records the position, and the seek waits for the release. A change
// without a press, such as an arrow key, seeks at once.
void PlaybackPositionControl::moved(int value)
{
    if (m_settingSlider)
        return;
    m_scrub = seconds(value);
    if (!m_editing)
        seek();
    redraw();
}

void PlaybackPositionControl::released()
{
    // Cleared before `redraw()`, since the timer cannot restart while editing is set. A press
    // without a move leaves no scrub and sends no seek.
    m_editing = false;
    if (m_scrub)
        seek();
    redraw();
}

// `m_scrub` must be set, which both callers see to. If the command is refused, the scrub is
// dropped and the next redraw returns to the player's position; if accepted, it holds the slider
// at the target.
void PlaybackPositionControl::seek()
{
    if (!m_services || !m_services->command(PlaybackAction::seek(*m_scrub)))
        m_scrub.reset();
}

} // namespace vesk
