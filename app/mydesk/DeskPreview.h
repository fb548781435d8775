#pragma once

#include "app/mydesk/DeskSurface.h"
#include "platform/clock/Clock.h"
#include "platform/screens/Screen.h"
#include "shared/Geometry.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>

class QPainter;

namespace vesk {

class DeskPreviewDragRegion;
class DesktopMusicController;
class MusicPresentationPreview;
class QuickPanelController;
class VeskModel;

// The scaled desk of one screen on My Desk: a drawn wallpaper and top bar with the notch, the
// desktop player, the Desktop Bar and the pet, always in the dark scheme. A click on a surface
// chooses it; while editing, the player and the bar can be dragged and a release far enough away
// asks to move them. It keeps nothing of the owners' but the two frames it last read, which it
// reads again on their signals and never while a drag runs.
class DeskPreview final : public QWidget {
    Q_OBJECT

public:
    static constexpr double cornerRadius = 17;
    static constexpr double commitThreshold = 4; // canvas points, |dx| + |dy|

    DeskPreview(VeskModel& model, QuickPanelController& panel, DesktopMusicController& player,
        platform::clock::Clock& clock, QWidget* parent = nullptr);
    ~DeskPreview() override;

    const std::optional<platform::screens::Screen>& screen() const { return m_screen; }
    void setScreen(const std::optional<platform::screens::Screen>& screen);
    DeskSurface selected() const { return m_selected; }
    void setSelected(DeskSurface surface);
    bool editing() const { return m_editing; }
    void setEditing(bool editing);

    // Canvas points per screen point: the width over the screen's full width.
    double scale() const;

    // Where the fixed layers go on a canvas of `size` at scale `s`; the pet is its symbol's box.
    struct Layers {
        QRectF menuBar;
        QRectF notch;
        QRectF pet;
        double petSymbol = 0; // the symbol's point size
    };
    static Layers layers(QSizeF size, double s);
    // A window frame (y-up global points) on the canvas of a screen whose full frame is `screen`.
    static QRectF previewRect(const Rect& frame, const Rect& screen, double s);
    // The origin a drag of `offset` canvas points commits for a window at `origin`, none below
    // the threshold. The canvas's y grows downwards, the screen's upwards.
    static std::optional<Point> committed(Point origin, QSizeF offset, double s);

    // The surface being dragged and the pointer's offset since its press.
    std::optional<DeskSurface> moving() const { return m_moving; }
    QSizeF translation() const { return m_translation; }
    // Where the player and the bar are drawn now, following a drag (empty while they are off).
    QRectF musicRect() const;
    QRectF barRect() const;
    // The frames last read from the owners.
    const Rect& musicFrame() const { return m_musicFrame; }
    const Rect& barFrame() const { return m_barFrame; }

    // The pressable element of a surface on the canvas, null while the surface is off.
    QWidget* element(DeskSurface surface) const;
    DeskPreviewDragRegion* dragRegion(DeskSurface surface) const;

signals:
    void choose(DeskSurface surface);
    // A finished drag of the player or the bar: the window's new origin in y-up global points.
    void commitMove(DeskSurface surface, Point origin);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void readFrames();
    void follow();
    void placeElements();
    void scheduleMinute();
    void dragChanged(DeskSurface surface, QSizeF offset);
    void dragEnded(DeskSurface surface, QSizeF offset);
    QWidget* makeElement(DeskSurface surface, const QString& label, const QString& identifier);

    void paintWallpaper(QPainter& painter) const;
    void paintMenuBar(QPainter& painter, const QRectF& box) const;
    void paintNotch(QPainter& painter, const QRectF& box) const;
    void paintMusic(QPainter& painter, const QRectF& box);
    void paintBar(QPainter& painter, const QRectF& box);
    void paintPet(QPainter& painter, const QRectF& box) const;
    void paintSelection(QPainter& painter, const QRectF& box, DeskSurface surface) const;
    QColor signalColor() const;
    bool showsClock() const;
    QString volumeText() const;

    VeskModel& m_model;
    QuickPanelController& m_panel;
    DesktopMusicController& m_player;
    platform::clock::Clock& m_clock;
    std::optional<platform::screens::Screen> m_screen;
    DeskSurface m_selected = DeskSurface::music;
    bool m_editing = false;
    std::optional<DeskSurface> m_moving;
    QSizeF m_translation;
    Rect m_musicFrame;
    Rect m_barFrame;
    std::map<DeskSurface, QWidget*> m_elements;
    std::map<DeskSurface, DeskPreviewDragRegion*> m_regions;
    std::unique_ptr<MusicPresentationPreview> m_miniature;
    QImage m_miniatureImage;
    // The wallpaper and the top bar, drawn once per size: they never change while a surface moves.
    QPixmap m_ground;
    bool m_miniatureStale = true;
    QString m_shownVolume;
    platform::clock::Handle m_minute;
};

} // namespace vesk
