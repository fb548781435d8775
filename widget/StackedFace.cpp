/*
 * Supplies the steps a stacked face builds its layout from. Call keep() first, since it sets the
 * look that showHeader() copies, and showHeader() before headerItem(), which reads the header
 * height it stores. The derived class arranges the items in place(), which also runs on a resize.
 */
#include "widget/StackedFace.h"

#include "widget/FacePiece.h"
#include "widget/WidgetHeader.h"

#include <QPainter>

namespace vesk {

StackedFace::StackedFace(std::function<CalendarContext()> calendar, QWidget* parent)
    : WidgetContent(parent),
      m_calendar(std::move(calendar)),
      m_header(new FacePiece(QStringLiteral("widget-header"), this))
{
    setAttribute(Qt::WA_TranslucentBackground);
}

const VeskEntry* StackedFace::keep(
    const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment)
{
    // For an entry of another type, whatever was kept earlier stays in place.
    const auto* vesk = dynamic_cast<const VeskEntry*>(&entry);
    if (!vesk)
        return nullptr;
    m_entry = *vesk;
    m_family = environment.family;
    m_look = widgetChassis(m_entry->sample, environment);
    applyChassis(*this, m_look);
    // Points at the face's own copy, so it outlasts the caller's entry, but the next successful
    // keep() overwrites what it points to.
    return &*m_entry;
}

void StackedFace::hideChildren()
{
    // Deeper widgets are left alone because put() shows just the child it is given, and they would
    // stay hidden.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        child->hide();
}

void StackedFace::put(QWidget* child, const QRectF& at)
{
    child->setGeometry(facePixels(at));
    child->show();
}

void StackedFace::showHeader(const WidgetHeader& header)
{
    m_headerHeight = header.height();
    m_header->setDrawing([header, look = m_look](QPainter& p, const QRectF& r) { header.paint(p, r, look); });
}

StackItem StackedFace::headerItem()
{
    const QRectF r = QRectF(contentsRect());
    const double height = m_headerHeight;
    // The rectangle and height are fixed now and only y comes later, so a resize or a new header
    // needs a new item.
    return StackItem{height, [r, height, this](double y) { put(m_header, QRectF(r.left(), y, r.width(), height)); }};
}

void StackedFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintContainer(painter, QRectF(rect()), m_look);
}

void StackedFace::resizeEvent(QResizeEvent*)
{
    if (m_entry)
        place();
}

} // namespace vesk
