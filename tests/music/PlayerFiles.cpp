/*
 * Makes player test input without stored media files: a WAV assembled in memory from little-endian
 * RIFF chunks, a JPEG encoded by QImage, and the path of an installed mpv script found by asking
 * dpkg.
 */
#include "tests/music/PlayerFiles.h"

#include <QBuffer>
#include <QImage>
#include <QProcess>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace vesk::test {

namespace {

QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

QByteArray le16(quint16 v)
{
    QByteArray out(2, '\0');
    qToLittleEndian(v, out.data());
    return out;
}

// The size field leaves out the padding byte that RIFF needs after an odd body. A three-byte body
// is written with size 3 and one zero, 12 bytes in all. The type must have four characters.
QByteArray chunk(const char* type, QByteArray body)
{
    const auto size = static_cast<quint32>(body.size());
    if (body.size() % 2)
        body.append('\0');
    return QByteArray(type, 4) + le32(size) + body;
}

} // namespace

QByteArray toneWav(double seconds, const QString& title, const QString& artist, const QString& album)
{
    constexpr quint32 rate = 8000;
    const int frames = static_cast<int>(seconds * rate);
    QByteArray samples;
    samples.reserve(frames * 2);
    // The value goes through qint16 first, because converting a negative double straight to an
    // unsigned type is undefined.
    for (int i = 0; i < frames; ++i)
        samples +=
            le16(static_cast<quint16>(static_cast<qint16>(6000 * std::sin(2 * std::numbers::pi * 440 * i / rate))));
    const auto tag = [](const QString& text) { return text.toUtf8() + '\0'; };
    const QByteArray info =
        QByteArray("INFO") + chunk("INAM", tag(title)) + chunk("IART", tag(artist)) + chunk("IPRD", tag(album));
    const QByteArray format = le16(1) + le16(1) + le32(rate) + le32(rate * 2) + le16(2) + le16(16);
    const QByteArray body = QByteArray("WAVE") + chunk("fmt ", format) + chunk("LIST", info) + chunk("data", samples);
    // The RIFF size counts "WAVE" and the chunks, not the eight bytes before them.
    return QByteArray("RIFF") + le32(static_cast<quint32>(body.size())) + body;
}

QByteArray solidJpeg(int side)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// If dpkg cannot be started, its output is empty and so is the result.
QString mprisScript()
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("-L"), QStringLiteral("mpv-mpris")});
    dpkg.waitForFinished();
    for (const QString& line : QString::fromUtf8(dpkg.readAllStandardOutput()).split(u'\n'))
        if (line.endsWith(QLatin1String("/mpris.so")) && line.startsWith(QLatin1String("/usr/lib")))
            return line;
    return {};
}

} // namespace vesk::test
