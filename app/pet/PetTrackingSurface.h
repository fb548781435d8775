#pragma once

#include <QImage>
#include <QRectF>
#include <QTransform>
#include <QWidget>

namespace vesk {

// What the stage shows at one moment: a picture in a rectangle of the window, turned and mirrored,
// with the window standing at `origin`.
struct PetLook {
    const QImage* picture = nullptr;
    QRectF rect;          // window points, before `transform`
    QTransform transform; // about the window's origin
    // The device pixels the look covers, for comparing and repainting.
    QRect pixels;
    QPoint origin; // the window's top-left on the screen, Qt points

    // Whether the window's own pixels are the same; where it stands does not count.
    bool sameAs(const PetLook& other) const
    {
        return picture == other.picture && pixels == other.pixels && transform == other.transform;
    }
};

// The pet's window: frameless, clear, click-through, never focused, the size of the sprite; the
// walk moves the window and paints it only when the sprite itself changes, without smoothing. An
// image for assistive tools, named after the pet, valued by its pose.
class PetTrackingSurface final : public QWidget {
    Q_OBJECT

public:
    static inline const QString title = QStringLiteral("Tallowmere Desk Pet");

    explicit PetTrackingSurface(QWidget* parent = nullptr);

    // Moves the window to the look's origin, and repaints the old and the new look's pixels only
    // when they differ.
    void display(const PetLook& look);
    const PetLook& look() const { return m_look; }
    // Without a compositor the window is cut to the sprite, so the clear pixels show no black box.
    void setCut(bool cut);
    bool cut() const { return m_cut; }
    void setPoseName(const QString& pose);

signals:
    void damaged(const QRect& area);
    void moved(const QPoint& origin);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyCut();

    PetLook m_look;
    bool m_cut = false;
};

} // namespace vesk
