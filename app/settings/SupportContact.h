#pragma once

#include <QString>
#include <QUrl>

namespace vesk::SupportContact {

// Who answers support and privacy mail, as the build was configured; empty when it names nobody.
QString name();
QString address();
QString privacyAddress();
// The "mailto:" link to one plain address; invalid for anything else.
QUrl mailLink(const QString& address);

} // namespace vesk::SupportContact
