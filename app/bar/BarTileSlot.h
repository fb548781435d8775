#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/bar/DesktopBarOptions.h"
#include "shared/Date.h"

#include <QWidget>

namespace vesk {

// One module's place on the bar: the separator before it, then the tile, together exactly the
// module's preferred length. The tile shows the module's symbol in silver until the module's own
// tile is built. The clock, session and smart tiles carry the date of their schedule.
class BarTileSlot final : public QWidget {
    Q_OBJECT

public:
    static constexpr double separatorLength = 32;
    static constexpr double verticalInset = 10;

    BarTileSlot(DesktopBarModule module, QWidget* parent = nullptr);

    DesktopBarModule module() const { return m_module; }
    void setOrientation(DesktopBarOrientation orientation);
    // The slot's length along the bar: the module's preferred length.
    double length() const;
    // Where the tile stands inside the slot, after the separator.
    QRectF tileRect() const;

    Date scheduleDate() const { return m_date; }
    void setScheduleDate(Date date);

    static QColor silver();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DesktopBarModule m_module;
    DesktopBarOrientation m_orientation = DesktopBarOrientation::horizontal;
    Date m_date;
};

} // namespace vesk
