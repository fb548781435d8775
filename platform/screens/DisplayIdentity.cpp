/*
 * Derives a display's lasting identifier from its EDID bytes and tells from a connector's name
 * whether the panel is built in. The functions keep no state, and bytes that fail the EDID check
 * lead to the connector name instead.
 */
#include "platform/screens/DisplayIdentity.h"

#include <QCryptographicHash>
#include <QUuid>

namespace platform::screens {

namespace {

constexpr int baseBlockSize = 128;

bool isEdidBaseBlock(const QByteArray& bytes)
{
    static const QByteArray header = QByteArray::fromHex("00ffffffffffff00");
    if (bytes.size() < baseBlockSize || !bytes.startsWith(header))
        return false;
    // The last byte is chosen so that all 128 add up to a multiple of 256: if the others sum to
    // 1000, it must be 24.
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
    // Half of the 32-byte digest fills the UUID. Changing the hash, the cut or the letter case
    // would give known displays new ids.
    return QUuid::fromRfc4122(digest.left(16)).toString(QUuid::WithoutBraces).toUpper();
}

QString DisplayIdentity::stableIdentifier(const QByteArray& edid, const QString& connector)
{
    return edidIdentifier(edid).value_or(connector);
}

bool DisplayIdentity::isBuiltInConnector(const QString& connector)
{
    // "eDP-1", "eDP1", "eDP-1-1" (a second GPU's naming), "LVDS-1", "DSI-1"; not "DP-1". Read by
    // hand: a regular expression would load and compile PCRE in a program that needs it nowhere else.
    for (const QLatin1StringView kind :
        {QLatin1StringView("edp"), QLatin1StringView("lvds"), QLatin1StringView("dsi")}) {
        if (!connector.startsWith(kind, Qt::CaseInsensitive))
            continue;
        QStringView rest = QStringView(connector).mid(kind.size());
        if (rest.isEmpty())
            return true;
        if (rest.front() == u'-' || rest.front() == u'_')
            rest = rest.mid(1);
        // "eDP-1-1" leaves "1-1" and passes on its first digit; "eDP-" leaves nothing and fails.
        return !rest.isEmpty() && rest.front() >= u'0' && rest.front() <= u'9' && !rest.contains(u'\n');
    }
    return false;
}

} // namespace platform::screens
