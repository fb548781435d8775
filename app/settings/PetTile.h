#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QImage>

namespace vesk {

// One choice of the Desk Pet tab's pickers: a pixel picture and a title on a rounded ground, the
// chosen one lighter and outlined in the finish's signal colour. A press asks for the choice; the
// owner sets what is chosen, so the tile shows the owner's state and is announced as checked
// while chosen.
class PetTile final : public QAbstractButton {
    Q_OBJECT

public:
    struct Style {
        bool stacked;     // picture over title, else side by side
        QSizeF picture;   // the box the picture fits in, without smoothing
        double spacing;   // between picture and title
        double titleSize; // points
        QFont::Weight titleWeight;
        double radius;
        QColor chosenFill;
        QColor otherFill;
        double chosenWidth; // outline widths
        double otherWidth;
        double otherOutline; // white opacity of the other tiles' outline
        double verticalPadding;
        double minimumHeight;
    };

    PetTile(const QString& title, Style style, QWidget* parent = nullptr);

    void setPicture(QImage picture);
    const QImage& picture() const { return m_picture; }
    void setChosen(bool chosen);
    bool chosen() const { return isChecked(); }
    // The outline of the chosen tile.
    void setSignal(QColor signal);
    QColor signal() const { return m_signal; }

    // Where the picture is drawn, in the tile's points.
    QRectF pictureRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // Only the owner checks a tile.
    void nextCheckState() override {}

private:
    Style m_style;
    QImage m_picture;
    QColor m_signal;
};

} // namespace vesk
