#pragma once

#include "platform/clock/Clock.h"
#include "shared/WidgetPlaybackPosition.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace platform::windows {
class Windows;
}

namespace vesk {

// The playback row of the music faces: a thin bar under an optional time row. Still, it shows the
// sample as taken; running, it derives the position from the range the track would play in and
// the clock, repainting itself once a second of elapsed time while its window is seen, until the
// track's end.
class MusicWidgetPlayhead final : public QWidget {
    Q_OBJECT

public:
    // A usable sample: the position clamped into the track, and when it started and ends.
    struct Span {
        double position = 0;
        double duration = 0;
        Date start;
        Date end;
    };

    static constexpr double barHeight = 3;
    static constexpr double spacing = 2;

    // None for an elapsed time that is not finite or a length not finite or not above 0.
    static std::optional<Span> span(const WidgetPlaybackPosition& position);
    // "%d:%02d" of the whole seconds, capped at 30 days.
    static QString timecode(double seconds);
    // The running position's text: hours from one hour on ("1:02:05").
    static QString liveTimecode(double seconds);

    MusicWidgetPlayhead(platform::clock::Clock& clock, platform::windows::Windows& windows, QWidget* parent = nullptr);
    ~MusicWidgetPlayhead() override;

    void set(std::optional<WidgetPlaybackPosition> position, bool runsClock, bool showTimes, const QColor& ink,
        const QColor& secondary);

    // Whether the row draws at all; without it takes no room.
    bool drawn() const { return m_span.has_value(); }
    bool running() const { return m_runs; }
    bool showsTimes() const { return m_showTimes; }
    // The height the row takes, 0 when not drawn.
    double rowHeight() const;
    // What the row shows now: the position text and the bar's filled share.
    QString positionText() const;
    QString lengthText() const;
    double fraction() const;
    bool ticking() const { return m_tick.active(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The position the row stands at now.
    double current() const;
    void schedule();
    void refreshSeen();

    platform::clock::Clock& m_clock;
    platform::windows::Windows& m_windows;
    std::optional<Span> m_span;
    bool m_runs = false;
    bool m_showTimes = false;
    bool m_seen = false;
    QColor m_ink;
    QColor m_secondary;
    platform::clock::Handle m_tick;
};

} // namespace vesk
