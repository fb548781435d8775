/*
 * Gives the D-Bus strings with which both the watching and the sending side find and address
 * players. The prefix keeps its final dot, so the bare root interface name does not match it.
 */
#pragma once

#include <QString>

namespace platform::players::mpris {

// Names the MPRIS 2 standard and the bus itself give.
inline const QString namePrefix = QStringLiteral("org.mpris.MediaPlayer2.");
inline const QString objectPath = QStringLiteral("/org/mpris/MediaPlayer2");
inline const QString rootInterface = QStringLiteral("org.mpris.MediaPlayer2");
inline const QString playerInterface = QStringLiteral("org.mpris.MediaPlayer2.Player");
inline const QString busService = QStringLiteral("org.freedesktop.DBus");
inline const QString busPath = QStringLiteral("/org/freedesktop/DBus");
inline const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

} // namespace platform::players::mpris
