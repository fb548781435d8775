/*
 * Sets the record player on a painted chassis and passes its intents on as the widget's own.
 * `show` works out the look once, hands it to the player and keeps it for the paint event.
 */
#include "widget/MusicWidgetFace.h"

#include "widget/VeskEntry.h"
#include "widget/WidgetRecordPlayer.h"

#include <QPainter>

namespace vesk {

MusicWidgetFace::MusicWidgetFace(const FaceSources& sources, QWidget* parent)
    : WidgetContent(parent), m_player(new WidgetRecordPlayer(sources, this))
{
    setObjectName(QStringLiteral("widget-music"));
    setAttribute(Qt::WA_TranslucentBackground);
    connect(m_player, &WidgetRecordPlayer::intentRequested, this, &WidgetContent::intentRequested);
}

void MusicWidgetFace::show(
    const platform::widgets::TimelineEntry& entry, const platform::widgets::WidgetEnvironment& environment)
{
    // An entry of another type is ignored, and the face keeps what it showed before.
    const auto* vesk = dynamic_cast<const VeskEntry*>(&entry);
    if (!vesk)
        return;
    m_look = widgetChassis(vesk->sample, environment);
    applyChassis(*this, m_look);
    m_player->setGeometry(contentsRect());
    m_player->show(*vesk, environment.family, m_look);
    update();
}

void MusicWidgetFace::resizeEvent(QResizeEvent*)
{
    // A resize needs no new entry; the player just follows the contents rectangle.
    m_player->setGeometry(contentsRect());
}

void MusicWidgetFace::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintContainer(painter, QRectF(rect()), m_look);
}

} // namespace vesk
