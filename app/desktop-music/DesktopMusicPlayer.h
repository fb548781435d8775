#pragma once

#include "app/desktop-music/DesktopMusicLayout.h"
#include "app/desktop-music/views/CoverImage.h"
#include "app/music/MusicAccess.h"
#include "app/music/NowPlaying.h"
#include "shared/VeskFinish.h"
#include "shared/design/Finish.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

class QBoxLayout;

namespace vesk {

class ControlButton;
class DesktopMusicButton;
class DesktopMusicController;
class DesktopMusicPopover;
class DesktopMusicWindowControls;
class FittedLabel;
class MusicArtworkView;
class MusicSignalView;
class MusicTile;
class PlaybackPositionControl;
class VeskModel;

// The content of the desktop player's window, in the controller's layout: Mini (the cover, the
// track, transport and position), Studio (the notch's music and sound face under a header) or
// Sleeve (the cover filling the player, with large type and controls over it). All three share a
// rounded body, a thin border and the bar of window controls. It holds no music logic: it reads
// the panel services, the model's sound state and the controller, and sends every press to them.
class DesktopMusicPlayer final : public QWidget {
    Q_OBJECT

public:
    static constexpr int popoverWidth = 265;

    DesktopMusicPlayer(VeskModel& model, DesktopMusicController& controller, QWidget* parent = nullptr);
    ~DesktopMusicPlayer() override;

    // The Mini title: the track's, else "Nothing playing" while connected, else the connection label.
    static QString trackTitle(const NowPlaying& playback, MusicAccess access, const QString& connectionLabel);
    QString trackTitle() const;
    static double cornerRadius(DesktopMusicLayout layout);
    // The body's gradient, top colour first.
    static std::pair<QColor, QColor> gradient(ColorScheme scheme, VeskFinish finish);

    // Whether the volume panel is open; the Mini and Sleeve volume buttons share it.
    bool sleeveVolume() const { return m_sleeveVolume; }
    void setSleeveVolume(bool open);

    DesktopMusicLayout layout() const { return m_layout; }
    DesktopMusicWindowControls& windowControls() const { return *m_controls; }
    // The layout's own view ("desktop-mini-layout", "desktop-horizontal-layout", "desktop-sleeve-layout").
    QWidget& layoutView() const { return *m_view; }
    // The volume panel's window, once it was opened.
    DesktopMusicPopover* volumePopover() const { return m_popover.get(); }
    // The open layout's volume button; none in Studio.
    DesktopMusicButton* volumeButton() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shape;
    Shape shape() const;
    void follow();
    void rebuild();
    void refresh();
    void refreshEnvironment();
    void openVolume();

    QWidget* miniLayout();
    QWidget* studioLayout();
    QWidget* sleeveLayout();
    QWidget* miniControlRow();
    void sleeveConnectedRows(QBoxLayout& column);
    QWidget* connectRow();
    DesktopMusicButton* volumeButton(bool sleeve);
    FittedLabel* text(const QString& text, double size, QFont::Weight weight, int lines = 1, bool secondary = false);

    // The parts other views draw.
    QWidget* artwork();
    QWidget* transport(bool small);
    QWidget* position(bool compact, std::optional<double> waveWidth);
    QWidget* signal(QSize frame);
    QWidget* musicTile();
    QWidget* musicAndSound();

    QPointer<VeskModel> m_model;
    QPointer<DesktopMusicController> m_controller;
    DesktopMusicLayout m_layout;
    std::unique_ptr<Shape> m_shape;
    bool m_sleeveVolume = false;
    QWidget* m_view = nullptr;
    DesktopMusicWindowControls* m_controls;
    std::unique_ptr<DesktopMusicPopover> m_popover;
    QPointer<DesktopMusicButton> m_volumeButton;
    QPointer<FittedLabel> m_title;
    QPointer<FittedLabel> m_artist;
    QPointer<FittedLabel> m_album;
    QPointer<FittedLabel> m_status;
    QPointer<FittedLabel> m_notice;
    QPointer<ControlButton> m_connect;
    QPointer<MusicArtworkView> m_artwork;
    QPointer<PlaybackPositionControl> m_position;
    QPointer<MusicSignalView> m_signal;
    QPointer<MusicTile> m_tile; // Sleeve's without a player, or the one in Studio's face
    CoverImage m_cover;         // the sleeve, decoded once per change of bytes
    // The body (fill, sleeve and border) as last drawn, with what it was drawn for: the views on it
    // repaint small parts of it many times a second, which then only copy from it.
    struct BodyKey {
        QSize pixelSize;
        double pixels = 1;
        ColorScheme scheme = ColorScheme::dark;
        VeskFinish finish = VeskFinish::graphite;
        DesktopMusicLayout layout = DesktopMusicLayout::vertical;
        bool operator==(const BodyKey&) const = default;
    };
    BodyKey m_bodyKey;
    QImage m_body;
};

} // namespace vesk
