#include "app/settings/SupportContact.h"

namespace vesk::SupportContact {

QString name()
{
    return QStringLiteral(VESK_SUPPORT_NAME).trimmed();
}

QString address()
{
    return QStringLiteral(VESK_SUPPORT_ADDRESS).trimmed();
}

QString privacyAddress()
{
    return QStringLiteral(VESK_PRIVACY_ADDRESS).trimmed();
}

QUrl mailLink(const QString& address)
{
    const QString to = address.trimmed();
    // One plain address: anything that could add headers or recipients makes no link.
    if (to.isEmpty() || !to.contains(u'@') || to.contains(u'?') || to.contains(u',') || to.contains(u' '))
        return {};
    QUrl link;
    link.setScheme(QStringLiteral("mailto"));
    link.setPath(to);
    return link.isValid() ? link : QUrl();
}

} // namespace vesk::SupportContact
