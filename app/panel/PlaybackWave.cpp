/*
 * Playing, surface visibility and the window's reduced motion meet in follow(), which alone
 * decides whether the bars move. The setters call it when their value changes; a show or a change
 * of the environment calls it again.
 */
#include "app/panel/PlaybackWave.h"

#include "app/music/MusicSignalBars.h"
#include "shared/design/Accessibility.h"
#include "shared/design/ViewEnvironment.h"

#include <QVBoxLayout>

namespace vesk {

PlaybackWave::PlaybackWave(platform::clock::Clock& clock, QWidget* parent)
    : QWidget(parent), m_bars(new MusicSignalBars(clock, this))
{
    hideFromAccessibility(*this);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bars);
    follow();
}

void PlaybackWave::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    follow();
}

void PlaybackWave::setSurfaceVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    follow();
}

void PlaybackWave::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Reduce motion belongs to the window, known once the wave is shown in it.
    if (ViewEnvironment* environment = ViewEnvironment::find(this))
        connect(environment, &ViewEnvironment::changed, this, &PlaybackWave::follow, Qt::UniqueConnection);
    follow();
}

void PlaybackWave::follow()
{
    // Both flags start false, so the bars stand still until playing and a visible surface have
    // been reported, in either order; losing one of them stops the bars again.
    const bool moving = m_playing && m_visible && !ViewEnvironment::of(this).reduceMotion;
    m_bars->configure(moving, std::nullopt);
}

} // namespace vesk
