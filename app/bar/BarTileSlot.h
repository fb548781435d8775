#pragma once

#include "app/bar/DesktopBarModule.h"
#include "app/bar/DesktopBarOptions.h"
#include "shared/Date.h"

#include <QPointer>
#include <QWidget>

namespace vesk {

class BarTile;

// One module's place on the bar: the separator before it, then the tile, together exactly the
// module's preferred length. It hands its tile the bar's orientation and the date of the module's
// schedule (the clock's minute, the session and smart tiles' 15 seconds).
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

    // The module's tile, which the slot owns and places after the separator.
    BarTile* tileWidget() const { return m_tile; }
    void setTile(BarTile* tile);

    static QColor silver();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    DesktopBarModule m_module;
    DesktopBarOrientation m_orientation = DesktopBarOrientation::horizontal;
    Date m_date;
    QPointer<BarTile> m_tile;
};

} // namespace vesk
