#pragma once

#include <QByteArray>
#include <QString>

namespace vesk::test {

// A mono 16-bit tone WAV of `seconds` with RIFF INFO tags for its title, artist and album.
QByteArray toneWav(double seconds, const QString& title, const QString& artist, const QString& album);
// A small solid JPEG.
QByteArray solidJpeg(int side);
// Where Debian's mpv-mpris keeps mpv's MPRIS script; empty when it is not installed.
QString mprisScript();

} // namespace vesk::test
