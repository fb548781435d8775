#pragma once

#include "app/bar/BarTile.h"
#include "app/music/PlaybackAction.h"
#include "platform/clock/Clock.h"

#include <QByteArray>
#include <QImage>

#include <optional>

namespace vesk {

class BarButton;
class FittedLabel;

// The thin bar of the track's position over the artwork: drawn in whole pixels of the screen and
// redrawn only when one more fills, at most once a second while the player plays and not at all
// while it is paused or the bar's window is hidden, so a long track wakes the bar every few seconds;
// absent while no duration is known.
class BarPositionBar final : public QWidget {
    Q_OBJECT

public:
    static constexpr double barWidth = 29;
    static constexpr double barHeight = 2;

    explicit BarPositionBar(BarTileContext context, QWidget* parent = nullptr);
    ~BarPositionBar() override;

    // The width of the filled part, 0 to 29.
    double fillWidth() const;
    // The filled width as drawn: down to a whole pixel of the screen at the bar's scale.
    double shownWidth() const;
    // How often the timeline asked for a redraw.
    int redraws() const { return m_redraws; }
    // Follows the reading: shown with a duration, ticking while it plays.
    void follow();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double pixelsPerPoint() const;
    // Whether the bar's window shows this bar.
    bool seen() const;
    // Ticks while the player plays and the bar is seen.
    void restart();
    // Redraws when the shown width moved; true when it did.
    bool refresh();
    // Waits for the next pixel to fill, at least a second.
    void tick();

    BarTileContext m_context;
    platform::clock::Handle m_timer;
    int m_redraws = 0;
    double m_shown = -1;
};

// The music module: the artwork (or the disc) that opens the music section with the position bar
// over it, the title, on a horizontal bar the artist, and the transport while the player is
// connected, else "Connect player".
class BarMusicTile final : public BarTile {
    Q_OBJECT

public:
    explicit BarMusicTile(BarTileContext context, QWidget* parent = nullptr);

    BarButton* artwork() const { return m_artwork; }
    BarPositionBar* positionBar() const { return m_position; }
    // The artwork as decoded; null shows the disc.
    const QImage& artworkImage() const { return m_image; }
    FittedLabel* title() const;
    FittedLabel* artist() const { return m_artist; }
    BarButton* transport(PlaybackAction::Transport action) const;
    BarButton* connectButton() const { return m_connect; }

protected:
    void relayout() override;

private:
    void follow();

    BarButton* m_artwork = nullptr;
    BarPositionBar* m_position = nullptr;
    FittedLabel* m_title = nullptr;         // horizontal: one line at 11
    FittedLabel* m_titleVertical = nullptr; // vertical: two lines at 9
    FittedLabel* m_artist = nullptr;
    BarButton* m_previous = nullptr;
    BarButton* m_toggle = nullptr;
    BarButton* m_next = nullptr;
    BarButton* m_connect = nullptr;
    std::optional<QByteArray> m_artworkBytes;
    QImage m_image;
    bool m_playing = false;
};

} // namespace vesk
