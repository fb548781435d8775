#pragma once

#include <QWidget>

#include <functional>

namespace vesk {

// A child view of a face that draws one chassis piece (a header, a dial, a gauge) into its own
// rectangle. The face hands it the drawing for each entry; painting only reads what was handed.
class FacePiece final : public QWidget {
    Q_OBJECT

public:
    using Drawing = std::function<void(QPainter&, const QRectF&)>;

    explicit FacePiece(const QString& objectName, QWidget* parent = nullptr);

    void setDrawing(Drawing drawing);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Drawing m_drawing;
};

} // namespace vesk
