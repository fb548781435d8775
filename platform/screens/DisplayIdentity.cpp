#include "platform/screens/DisplayIdentity.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QUuid>

namespace platform::screens {

namespace {

constexpr int baseBlockSize = 128;

bool isEdidBaseBlock(const QByteArray& bytes)
{
    static const QByteArray header = QByteArray::fromHex("00ffffffffffff00");
    if (bytes.size() < baseBlockSize || !bytes.startsWith(header))
        return false;
    unsigned sum = 0;
    for (int i = 0; i < baseBlockSize; ++i)
        sum += static_cast<unsigned char>(bytes[i]);
    return sum % 256 == 0;
}

} // namespace

std::optional<QString> DisplayIdentity::edidIdentifier(const QByteArray& edid)
{
    if (!isEdidBaseBlock(edid))
        return std::nullopt;
    const QByteArray digest = QCryptographicHash::hash(edid.left(baseBlockSize), QCryptographicHash::Sha256);
    return QUuid::fromRfc4122(digest.left(16)).toString(QUuid::WithoutBraces).toUpper();
}

QString DisplayIdentity::stableIdentifier(const QByteArray& edid, const QString& connector)
{
    return edidIdentifier(edid).value_or(connector);
}

bool DisplayIdentity::isBuiltInConnector(const QString& connector)
{
    // "eDP-1", "eDP1", "eDP-1-1" (a second GPU's naming), "LVDS-1", "DSI-1"; not "DP-1".
    static const QRegularExpression builtIn(
        QStringLiteral("^(edp|lvds|dsi)([-_]?[0-9].*)?$"), QRegularExpression::CaseInsensitiveOption);
    return builtIn.match(connector).hasMatch();
}

} // namespace platform::screens
