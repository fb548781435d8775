#pragma once

#include "platform/widgets/WidgetContent.h"
#include "shared/CalendarContext.h"
#include "widget/FaceStack.h"
#include "widget/VeskEntry.h"
#include "widget/WidgetChassis.h"

#include <functional>
#include <optional>

namespace vesk {

class FacePiece;
struct WidgetHeader;

// What the faces laid out as a stack under their header share: the entry shown with its family and
// look, the calendar their dates are written in and the header piece. The container is painted
// behind the children, and the face is laid out again when resized with an entry shown.
class StackedFace : public platform::widgets::WidgetContent {
    Q_OBJECT

public:
    const WidgetLook& look() const { return m_look; }

protected:
    StackedFace(std::function<CalendarContext()> calendar, QWidget* parent);

    // Keeps `entry` with the family and the look `environment` gives it and applies the chassis;
    // null, with nothing kept, when the entry is not ours.
    const VeskEntry* keep(
        const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment);
    // Lays the children out for the entry shown.
    virtual void place() = 0;
    // Hides every child, for `put` to show those the layout places.
    void hideChildren();
    // Gives `child` the rectangle `at` in whole points and shows it.
    static void put(QWidget* child, const QRectF& at);
    // Draws `header` in the header piece, in the look shown.
    void showHeader(const WidgetHeader& header);
    // The stack's first item: the header piece across the contents rectangle.
    StackItem headerItem();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

    std::function<CalendarContext()> m_calendar;
    std::optional<VeskEntry> m_entry;
    platform::widgets::WidgetFamily m_family = platform::widgets::WidgetFamily::small;
    WidgetLook m_look;
    FacePiece* m_header;

private:
    double m_headerHeight = 0;
};

} // namespace vesk
