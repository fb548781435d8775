#pragma once

#include "app/music/MusicAppearance.h"
#include "app/music/NowPlaying.h"
#include "app/music/RecordHandle.h"

#include <QPointer>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class QBoxLayout;
class QMenu;

namespace platform::clock {
class Clock;
}

namespace vesk {

class ControlButton;
class FittedLabel;
class InkText;
class MusicPlaybackControls;
class MusicSignalView;
class PanelServices;
class PlaybackPositionControl;
class QuickPanelController;

// The now-playing tile of the chosen player: while connected the cover, title and artist, the
// position or a status strip, the transport and the last notice; in every other connection state
// one help text and one button towards a working connection. Its views are made once and follow
// the services: a reading sets their texts, symbols and visibility. Only a change of the look's
// configuration replaces the position control, the transport or the level bars it configures.
// Main thread only.
class MusicTile final : public QWidget {
    Q_OBJECT

public:
    // The five looks: the full one; smaller type and cover; the smallest; the horizontal player;
    // the horizontal player with the largest cover.
    enum class Form { full, compact, dense, graphite, studio };

    static double coverSide(Form form);
    static QSizeF coverSize(Form form, MusicArtworkStyle style);
    static double coverRadius(Form form);
    // The level-bar strip of the position control; none when the look shows no waveform.
    static std::optional<double> waveWidth(Form form, const MusicAppearance& look);

    // What a not-connected state offers.
    struct Setup {
        enum class Action { connect, automationSettings, download };
        QString help;
        QString button;
        Action action;
        // How much of the button's title stays whole when it must be cut: the verb before a
        // player's name, so only the name loses its end.
        int keptPrefix = 0;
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
    MusicTile(PanelServices& services, platform::clock::Clock& clock, Form form, std::optional<MusicSurface> surface,
        bool visible, const RecordHandle::Setup* record, std::function<void()> engage = {}, QWidget* parent = nullptr);
    ~MusicTile() override;

    Form form() const { return m_form; }
    std::optional<MusicSurface> surface() const { return m_surface; }
    bool windowVisible() const { return m_visible; }
    void setWindowVisible(bool visible);
    // The surface's look, or the default one without a surface.
    MusicAppearance look() const;

    // The transport's menu: opening the player and copying the song's details.
    QMenu* transportMenu(QWidget* parent) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool compact() const { return m_form != Form::full; }
    bool dense() const { return m_form == Form::dense; }
    bool horizontal() const { return m_form == Form::graphite || m_form == Form::studio; }

    void buildSetup();
    void buildStacked();
    void buildHorizontal();
    QWidget* makeTransport();
    void follow();
    void showSetup(const Setup& setup);
    void showPlayer(const NowPlaying& playback);
    // Puts the cover at the front of `row`, taking it out of the row that held it.
    void placeCover(QBoxLayout* row);
    void configureCover(const std::optional<QByteArray>& artwork);
    void configurePosition(bool shown);
    void configureTransport();
    // The bars of the look in the status strip; hidden while the look shows no waveform.
    void configureSignal(bool shown);
    void fitTitle();

    QPointer<PanelServices> m_services;
    platform::clock::Clock& m_clock;
    Form m_form;
    std::optional<MusicSurface> m_surface;
    bool m_visible;
    QPointer<QuickPanelController> m_recordController;
    std::function<void()> m_engage;

    QWidget* m_setup = nullptr;
    QBoxLayout* m_setupRow = nullptr;
    FittedLabel* m_help = nullptr;
    ControlButton* m_setupButton = nullptr;
    Setup::Action m_setupAction = Setup::Action::connect;

    QWidget* m_player = nullptr;
    QBoxLayout* m_coverRow = nullptr;
    FittedLabel* m_title = nullptr;
    FittedLabel* m_artist = nullptr;
    QBoxLayout* m_positionColumn = nullptr;
    // The player's rows, whose gaps give way before the title's second line.
    QBoxLayout* m_rows = nullptr;
    QWidget* m_status = nullptr;
    InkText* m_statusText = nullptr;
    QBoxLayout* m_statusRow = nullptr;
    QBoxLayout* m_transportRow = nullptr;
    FittedLabel* m_notice = nullptr;
    ControlButton* m_disconnect = nullptr;

    // Views with state of their own, made for one configuration of the look.
    QWidget* m_cover = nullptr;
    QBoxLayout* m_coverHolder = nullptr;
    PlaybackPositionControl* m_position = nullptr;
    MusicPlaybackControls* m_controls = nullptr;
    bool m_controlsExtra = false;
    MusicSignalView* m_signal = nullptr;
};

} // namespace vesk
