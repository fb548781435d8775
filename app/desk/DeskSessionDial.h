#pragma once

#include "shared/VeskFinish.h"

#include <QWidget>

namespace vesk {

// The drawn dial of the session card: a ring, sixteen ticks and the session's minutes over "MIN".
class DeskSessionDial final : public QWidget {
    Q_OBJECT

public:
    static constexpr int side = 78;

    explicit DeskSessionDial(QWidget* parent = nullptr);

    qint64 minutes() const { return m_minutes; }
    void setMinutes(qint64 minutes);
    void setFinish(VeskFinish finish);

    QSize sizeHint() const override { return {side, side}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 m_minutes = 25;
    VeskFinish m_finish = VeskFinish::graphite;
};

} // namespace vesk
