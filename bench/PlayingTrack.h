#pragma once

// The playing track the music benchmarks show: a 200 s song 30 s in, with a striped JPEG cover.
#include "app/music/NowPlaying.h"
#include "platform/clock/SystemClock.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace vesk::bench {

inline QByteArray stripedCover()
{
    QImage image(600, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 6; ++i)
        painter.fillRect(i * 100, 0, 100, 600, QColor::fromHsv(i * 60, 200, 220));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 84);
    return bytes;
}

inline NowPlaying playingTrack()
{
    NowPlaying reading;
    reading.title = QStringLiteral("Song");
    reading.artist = QStringLiteral("Artist");
    reading.isPlaying = true;
    reading.duration = 200;
    reading.elapsed = 30;
    reading.sampledAt = platform::clock::SystemClock().continuous(); // views project on the real clock
    reading.artwork = stripedCover();
    return reading;
}

} // namespace vesk::bench
