#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::screens {

// How a display is recognised and whether it is the machine's own panel.
class DisplayIdentity {
public:
    // The UUID text of a hash of the EDID's 128-byte base block (vendor, product, serial, name), so
    // the same monitor keeps its id across runs, ports and extension blocks. Absent when the bytes
    // are no valid EDID (header or checksum wrong, too short).
    static std::optional<QString> edidIdentifier(const QByteArray& edid);
    // The EDID's identifier, else the connector name.
    static QString stableIdentifier(const QByteArray& edid, const QString& connector);
    // Panels wired inside the machine: embedded DisplayPort, LVDS and MIPI DSI connectors.
    static bool isBuiltInConnector(const QString& connector);
};

} // namespace platform::screens
