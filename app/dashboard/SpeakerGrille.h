#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <vector>

namespace vesk {

// A round speaker grille: a metal disc with staggered rows of small holes and a soft shadow
// under it. It fills its frame; the shadow needs `bleed` points around the disc, so an owner that
// frames the disc at S gives the grille S + 2 × bleed. Decorative and hidden from assistive tools.
class SpeakerGrille final : public QWidget {
    Q_OBJECT

public:
    static constexpr double bleed = 8;
    static constexpr int reach = 9; // rows and columns run from -reach to reach

    explicit SpeakerGrille(QWidget* parent = nullptr);

    // The grille's size for a disc of `side` points.
    static QSize sizeFor(double side);
    // Where the disc lies in the grille.
    QRectF disc() const;
    // The centres of the holes on a disc of `size`, relative to its top-leading corner: rows 3.5
    // points apart, 4 points apart within a row, odd rows shifted by half a column, each centre
    // strictly within 0.45 of the width from the middle.
    static std::vector<QPointF> holes(QSizeF size);

    QSize sizeHint() const override { return sizeFor(77); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vesk
