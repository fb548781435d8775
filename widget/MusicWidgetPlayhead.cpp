/*
 * Draws the playback bar with its optional times and keeps it moving with the clock. `set` turns a
 * sample into a span with a fixed start and end, and `current` derives the position from that
 * start, so nothing is counted from tick to tick and a late or missed one causes no drift. `set`,
 * a visibility change and the tick itself all end in `schedule`, which owns the single pending
 * wake-up.
 */
#include "widget/MusicWidgetPlayhead.h"

#include "platform/windows/Windows.h"
#include "shared/design/FittedText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace vesk {

namespace {

constexpr double timecodeCap = 2'592'000; // 30 days

TextStyle timeStyle()
{
    return TextStyle{10, QFont::Medium, Fonts::Design::monospaced, 0, 1};
}

} // namespace

std::optional<MusicWidgetPlayhead::Span> MusicWidgetPlayhead::span(const WidgetPlaybackPosition& position)
{
    const double e = position.elapsed;
    const double d = position.duration;
    if (!std::isfinite(e) || !std::isfinite(d) || d <= 0)
        return std::nullopt;
    Span span;
    span.duration = d;
    span.position = std::min(std::max(e, 0.0), d);
    // Counts back from the sample by the clamped position: 30 s into a 200 s track puts the start
    // 30 s before `sampledAt` and the end 170 s after it.
    span.start = position.sampledAt.adding(-span.position);
    span.end = span.start.adding(d);
    return span;
}

QString MusicWidgetPlayhead::timecode(double seconds)
{
    // The cap comes before the cast, so a huge length still fits the integer. Negative seconds are
    // not clamped here; the callers in this class pass 0 or more. Minutes run on past 59: 3725 s
    // reads "62:05", where `liveTimecode` gives "1:02:05".
    const auto s = static_cast<long long>(std::trunc(std::min(seconds, timecodeCap)));
    return QString::asprintf("%lld:%02lld", s / 60, s % 60);
}

QString MusicWidgetPlayhead::liveTimecode(double seconds)
{
    const auto s = static_cast<long long>(std::trunc(std::min(std::max(seconds, 0.0), timecodeCap)));
    if (s < 3600)
        return timecode(double(s));
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
}

MusicWidgetPlayhead::MusicWidgetPlayhead(
    platform::clock::Clock& clock, platform::windows::Windows& windows, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_windows(windows)
{
    setObjectName(QStringLiteral("widget-playhead"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(QStringLiteral("Playback progress"));
    // The signal reports any window, so others are filtered out. `window()` is asked at each
    // signal, which keeps this right after the row moves to another window.
    connect(&m_windows, &platform::windows::Windows::visibilityChanged, this, [this](QWidget* changed) {
        if (changed == window())
            refreshSeen();
    });
}

MusicWidgetPlayhead::~MusicWidgetPlayhead()
{
    // The tick's callback holds `this`, so it must not stay pending once the row is gone.
    m_tick.cancel();
}

void MusicWidgetPlayhead::set(std::optional<WidgetPlaybackPosition> position, bool runsClock, bool showTimes,
    const QColor& ink, const QColor& secondary)
{
    m_span = position ? span(*position) : std::nullopt;
    m_runs = runsClock;
    m_showTimes = showTimes;
    m_ink = ink;
    m_secondary = secondary;
    // Describes the position as sampled; it changes with the next `set`, not with the ticks.
    setAccessibleDescription(
        m_span ? timecode(m_span->position) + QStringLiteral(" of ") + timecode(m_span->duration) : QString());
    if (m_runs)
        m_windows.watchVisibility(*window());
    // Has to follow the assignments above, as it schedules from the new span and running state.
    refreshSeen();
    update();
}

void MusicWidgetPlayhead::refreshSeen()
{
    // The faces show the row whenever it has a span, so its window alone decides.
    m_seen = m_windows.isSeen(*window());
    // For a hidden row this only cancels the pending tick; for a seen one it starts again from the
    // present time.
    schedule();
    // What was missed while hidden shows at once.
    if (m_seen)
        update();
}

double MusicWidgetPlayhead::current() const
{
    if (!m_span)
        return 0;
    if (!m_runs)
        return m_span->position;
    // The clamps hold the row at 0 while the clock is before the start and at full length after
    // the end.
    return std::min(std::max(m_clock.now().since(m_span->start), 0.0), m_span->duration);
}

void MusicWidgetPlayhead::schedule()
{
    m_tick.cancel();
    if (!m_span || !m_runs || !m_seen)
        return;
    const double elapsed = m_clock.now().since(m_span->start);
    const double left = m_span->duration - elapsed;
    // At the end no further tick is set, and the bar stays full.
    if (left <= 0)
        return;
    // The text turns on whole seconds of the track; a tick that lands a hair early must not
    // bring a second wake-up right after it.
    double wait = elapsed < 0 ? -elapsed : std::floor(elapsed + 1e-3) + 1 - elapsed;
    // At 12.4 s elapsed the wait is 0.6 s. A tick landing at 12.9995 s waits 1.0005 s, to second
    // 14, instead of 0.0005 s. The last wait is cut so that it ends with the track.
    wait = std::min(wait, left);
    m_tick = m_clock.after(wait, [this] {
        update();
        schedule();
    });
}

double MusicWidgetPlayhead::rowHeight() const
{
    if (!m_span)
        return 0;
    // Measured on a fixed text, so the height does not change with the time shown.
    return m_showTimes ? FittedText(QStringLiteral("0:00"), timeStyle()).height() + spacing + barHeight : barHeight;
}

QString MusicWidgetPlayhead::positionText() const
{
    if (!m_span)
        return {};
    return m_runs ? liveTimecode(current()) : timecode(m_span->position);
}

QString MusicWidgetPlayhead::lengthText() const
{
    return m_span ? timecode(m_span->duration) : QString();
}

double MusicWidgetPlayhead::fraction() const
{
    // A span's duration is above 0, so the division is defined.
    return m_span ? current() / m_span->duration : 0;
}

QSize MusicWidgetPlayhead::sizeHint() const
{
    return {100, int(std::ceil(rowHeight()))};
}

void MusicWidgetPlayhead::paintEvent(QPaintEvent*)
{
    if (!m_span)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (m_showTimes) {
        const FittedText position(positionText(), timeStyle());
        const FittedText length(lengthText(), timeStyle());
        const QRectF row(r.left(), r.top(), r.width(), position.height());
        position.draw(painter, row, m_secondary, Qt::AlignLeft | Qt::AlignVCenter);
        length.draw(painter, row, m_secondary, Qt::AlignRight | Qt::AlignVCenter);
    }
    const QRectF bar(r.left(), r.bottom() - barHeight, r.width(), barHeight);
    QColor track = m_ink;
    // Scales the ink's own alpha, so a half transparent ink gives a track of 0.11.
    track.setAlphaF(float(track.alphaF() * 0.22));
    painter.setPen(Qt::NoPen);
    painter.setBrush(track);
    painter.drawRoundedRect(bar, barHeight / 2, barHeight / 2);
    const double filled = bar.width() * fraction();
    if (filled > 0) {
        painter.setBrush(m_ink);
        painter.drawRoundedRect(QRectF(bar.left(), bar.top(), filled, barHeight), barHeight / 2, barHeight / 2);
    }
}

} // namespace vesk
