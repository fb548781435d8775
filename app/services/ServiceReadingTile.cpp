/*
 * Shows one module's reading as two centred labels. The constructor builds the layout and reads
 * once; each show runs the appear callback and then reads again, so a refresh made there can
 * already count. The labels themselves hold the last shown texts, which read() compares with the
 * new reading.
 */
#include "app/services/ServiceReadingTile.h"

#include "app/shell/VeskModel.h"
#include "shared/design/ClearLayout.h"
#include "shared/design/FittedLabel.h"

#include <QVBoxLayout>

namespace vesk {

ServiceReadingTile::ServiceReadingTile(VeskModel& model, Module module, std::function<void()> appear, QWidget* parent)
    : QWidget(parent), m_model(&model), m_module(module), m_appear(std::move(appear))
{
    setObjectName(QStringLiteral("tile-content-%1").arg(rawText(module)));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(5);
    read();
}

QString ServiceReadingTile::value() const
{
    // The cast holds because read() stores nothing but a FittedLabel here.
    return static_cast<FittedLabel*>(m_value)->text();
}

QString ServiceReadingTile::detail() const
{
    return static_cast<FittedLabel*>(m_detail)->text();
}

void ServiceReadingTile::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appear)
        m_appear();
    read();
}

void ServiceReadingTile::read()
{
    if (!m_model)
        return;
    const InstrumentReading reading = m_model->reading(m_module, true);
    // The labels are replaced only when a text differs; on the first read m_value is null, so they
    // are built whatever the reading.
    if (m_value && value() == reading.value && detail() == reading.detail)
        return;
    auto& stack = static_cast<QVBoxLayout&>(*layout());
    clearLayout(stack);
    m_value = new FittedLabel(reading.value, {15, QFont::DemiBold});
    m_detail = new FittedLabel(reading.detail, {10}, FittedLabel::Ink::secondary, 2);
    // Equal stretches above and below keep the pair vertically centred.
    stack.addStretch(1);
    stack.addWidget(m_value, 0, Qt::AlignHCenter);
    stack.addWidget(m_detail, 0, Qt::AlignHCenter);
    stack.addStretch(1);
}

} // namespace vesk
