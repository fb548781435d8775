#pragma once

#include "shared/InstrumentReading.h"
#include "shared/Module.h"
#include "shared/design/LayerCache.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace vesk {

// The round instrument of one module. It draws one of the three faces; with a change handler it
// can be turned by dragging (a click acts at once), by the arrow keys (2 % a press) and by the
// accessibility adjust actions (5 %). It never keeps a level: the new one comes back as a reading.
class Dial : public QWidget {
    Q_OBJECT

public:
    using Change = std::function<void(double)>;

    Dial(Module module, InstrumentReading reading, double size, bool compact = false, bool graphite = false,
        Change change = {}, QWidget* parent = nullptr);

    Module module() const { return m_module; }
    const InstrumentReading& reading() const { return m_reading; }
    void setReading(InstrumentReading reading);
    // None makes the dial read-only.
    void setChange(Change change);
    bool adjustable() const { return bool(m_change); }

    std::optional<double> dragValue() const { return m_dragValue; }
    bool hovering() const { return m_hovering; }
    bool focused() const { return hasFocus(); }
    bool engaged() const { return m_hovering || focused() || m_dragValue.has_value(); }

    std::optional<double> shownLevel() const;
    QString shownLabel() const;

    // What assistive tools read: "Output volume dial" and the level in percent when adjustable,
    // else the module's title and the reading's value.
    QString accessibleLabel() const;
    QString accessibleValue() const;
    // The adjust actions: +1 raises the level by 5 %, -1 lowers it.
    void adjust(int direction);
    // An assistive tool sets the level itself.
    void request(double level);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool insideCircle(QPointF point) const;
    void dragTo(QPointF point);
    void setHovering(bool hovering);
    void step(double delta);
    void applyInteraction();

    Module m_module;
    InstrumentReading m_reading;
    double m_size;
    bool m_compact;
    bool m_graphite;
    Change m_change;
    std::optional<double> m_dragValue;
    bool m_dragging = false;
    bool m_hovering = false;
    // What the face draws the same at every level.
    LayerCache m_body;
    LayerCache m_hub;
};

} // namespace vesk
