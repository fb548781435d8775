#pragma once

#include "app/desktop-music/views/CoverImage.h"

#include <QPointF>
#include <QWidget>

class QImage;
class QPainter;

namespace vesk {

// The tonearm over a record of diameter `size`, drawn in the record's size × size square: a tube
// and head shell hanging from a pivot near the top-right, swung inwards over the record while
// playing. It does not animate; owners that swing it paint it at their own angle.
struct VinylTonearm {
    double size = 0;
    bool playing = false;

    static constexpr double playingAngle = 37; // degrees, clockwise on screen
    static constexpr double restingAngle = -13;

    static double angle(bool playing) { return playing ? playingAngle : restingAngle; }
    static QPointF pivot(double size) { return {0.85 * size, 0.16 * size}; }
    static double tubeWidth(double size);

    void paint(QPainter& painter) const { paint(painter, size, angle(playing)); }
    static void paint(QPainter& painter, double size, double angleDegrees);
};

// The cover as a vinyl record of diameter `size` in a size × size square at the painter's origin:
// disc, cover (turned by `rotation` degrees, clockwise) or placeholder note, edge shading, grooves,
// rim, spindle, and optionally the tonearm and a drop shadow. Only the cover turns.
struct VinylArtwork {
    const QImage* image = nullptr;
    double size = 0;
    bool playing = false;
    double rotation = 0;
    bool drawsTonearm = true;
    bool drawsShadow = true;

    static double spindleDiameter(double size);

    void paint(QPainter& painter) const;

    // The layers apart, for owners that cache the parts that do not turn.
    static void paintShadow(QPainter& painter, double size);
    static void paintDisc(QPainter& painter, double size);
    static void paintCover(QPainter& painter, const QImage* image, double size, double rotation);
    static void paintRotationInvariant(QPainter& painter, double size);
};

// The record as a view of its own: square, hidden from assistive tools.
class VinylArtworkView : public QWidget {
    Q_OBJECT

public:
    explicit VinylArtworkView(double size = 103, QWidget* parent = nullptr);

    void setCover(const QByteArray& bytes);
    const QImage* cover() const { return m_cover.image(); }
    // Keeps the cover decoded no larger than `pixels` on its longer side (0: as it comes).
    void setCoverLongestSide(int pixels);
    void setSize(double size);
    void setPlaying(bool playing);
    void setRotation(double degrees);
    void setDrawsTonearm(bool draws);
    void setDrawsShadow(bool draws);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CoverImage m_cover;
    VinylArtwork m_record;
};

} // namespace vesk
