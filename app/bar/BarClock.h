#pragma once

#include "shared/Date.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace vesk {

// The drawn analogue clock of the bar's clock tile: dial, twelve ticks, hour hand and the minute
// hand in the signal colour. It keeps no timer: its owner hands it each new moment. Hidden from
// assistive tools; the tile says the time.
class BarClock final : public QWidget {
    Q_OBJECT

public:
    BarClock(Date date, QColor signal, QWidget* parent = nullptr);

    void setDate(Date date);
    void setSignal(QColor signal);

    // The hands' angles in turns clockwise from twelve, at a local hour and minute.
    static double hourTurn(int hour, int minute);
    static double minuteTurn(int minute);

    // Draws the face into a `side` square.
    static void draw(QPainter& painter, const QSizeF& size, int hour, int minute, const QColor& signal);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Date m_date;
    QColor m_signal;
};

} // namespace vesk
