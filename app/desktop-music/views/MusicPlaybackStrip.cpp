/*
 * Sets a symbol with the play state, a stretching spacer and an optional wave in one row of fixed
 * height, on a faint rounded ground. The wave's builder runs once, in the constructor; setPlaying
 * changes only the label and leaves the wave as it is.
 */
#include "app/desktop-music/views/MusicPlaybackStrip.h"

#include "shared/design/InkText.h"
#include "shared/design/Shapes.h"
#include "shared/design/ViewEnvironment.h"

#include <QHBoxLayout>
#include <QPainter>

namespace vesk {

namespace {

QString stateText(bool playing)
{
    // A free function has no tr of its own; the class's keeps both texts in its translation
    // context.
    return playing ? MusicPlaybackStrip::tr("Playing") : MusicPlaybackStrip::tr("Paused");
}

} // namespace

MusicPlaybackStrip::MusicPlaybackStrip(bool playing, Builder wave, QWidget* parent)
    : QWidget(parent),
      m_playing(playing),
      m_label(new InkText(
          QStringLiteral("waveform"), stateText(playing), TextStyle{11, QFont::Medium}, InkText::Ink::secondary))
{
    setFixedHeight(int(stripHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(9, 0, 9, 0);
    row->setSpacing(5);
    row->addWidget(m_label, 0, Qt::AlignVCenter);
    row->addSpacerItem(new QSpacerItem(4, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // An empty builder or a null result leaves m_wave null, and the row then ends with the spacer.
    if (wave && (m_wave = wave()))
        row->addWidget(m_wave, 0, Qt::AlignVCenter);
}

void MusicPlaybackStrip::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    m_label->set(QStringLiteral("waveform"), stateText(playing));
}

void MusicPlaybackStrip::paintEvent(QPaintEvent*)
{
    // Read at paint time, so the ground follows the scheme without a stored colour to refresh.
    QColor fill = Finish::text(ViewEnvironment::of(this).scheme);
    fill.setAlphaF(0.09f);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(Shapes::continuousRoundedRect(QRectF(rect()), cornerRadius), fill);
}

} // namespace vesk
