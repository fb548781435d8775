#pragma once

#include "app/music/MusicAppearance.h"
#include "app/music/NowPlaying.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QMenu;
class QVBoxLayout;

namespace platform::clock {
class Clock;
}

namespace vesk {

class PanelServices;
class QuickPanelController;

// The now-playing tile of the chosen player: while connected the cover, title and artist, the
// position or a status strip, the transport and the last notice; in every other connection state
// one help text and one button towards a working connection. Everything shown is read from the
// services and made again when they change; only the cover and the position control stay in place,
// as they keep state of their own. Main thread only.
class MusicTile final : public QWidget {
    Q_OBJECT

public:
    // Smaller type and cover; the smallest variant; the horizontal player; the largest cover.
    struct Flags {
        bool compact = true;
        bool dense = false;
        bool graphite = false;
        bool studio = false;
        bool operator==(const Flags&) const = default;
    };

    static double coverSide(const Flags& flags);
    static QSizeF coverSize(const Flags& flags, MusicArtworkStyle style);
    static double coverRadius(const Flags& flags);
    // The level-bar strip of the position control; none when the look shows no waveform.
    static std::optional<double> waveWidth(const Flags& flags, const MusicAppearance& look);

    // What a not-connected state offers.
    struct Setup {
        enum class Action { connect, automationSettings, download };
        QString help;
        QString button;
        Action action;
        bool operator==(const Setup&) const = default;
    };
    // None while connected.
    static std::optional<Setup> setupFor(const PanelServices& services);

    // The stacked player's strip where a reading without duration has no position to show.
    struct Status {
        QString symbol;
        QString text;
        bool operator==(const Status&) const = default;
    };
    static Status statusFor(const NowPlaying& playback);

    // `visible`: whether the tile's window is on screen; it gates the animations below it.
    MusicTile(PanelServices& services, platform::clock::Clock& clock, Flags flags, std::optional<MusicSurface> surface,
        bool visible, QuickPanelController* recordController, std::function<void()> engage = {},
        QWidget* parent = nullptr);
    ~MusicTile() override;

    const Flags& flags() const { return m_flags; }
    std::optional<MusicSurface> surface() const { return m_surface; }
    bool windowVisible() const { return m_visible; }
    void setWindowVisible(bool visible);
    // The surface's look, or the default one without a surface.
    MusicAppearance look() const;

    // The transport's menu: opening the player and copying the song's details.
    QMenu* transportMenu(QWidget* parent) const;

private:
    void rebuild();
    QWidget* setup(const Setup& setup);
    QWidget* stackedPlayer(const NowPlaying& playback);
    QWidget* horizontalPlayer(const NowPlaying& playback);
    QWidget* cover(const std::optional<QByteArray>& artwork);
    QWidget* positionControl();
    QWidget* transport();
    QWidget* statusStrip(const NowPlaying& playback);
    // The bars of the look framed at `size`; none while the look shows no waveform.
    QWidget* signalView(QSize size);
    QWidget* notice(int lines);

    QPointer<PanelServices> m_services;
    platform::clock::Clock& m_clock;
    Flags m_flags;
    std::optional<MusicSurface> m_surface;
    bool m_visible;
    QPointer<QuickPanelController> m_recordController;
    std::function<void()> m_engage;
    QVBoxLayout* m_stack = nullptr;
    // Kept across rebuilds while their configuration holds.
    QPointer<QWidget> m_cover;
    QPointer<QWidget> m_position;
    QPointer<QWidget> m_signal;
    bool m_signalUsed = false;
};

} // namespace vesk
