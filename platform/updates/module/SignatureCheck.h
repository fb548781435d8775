#pragma once

#include <QByteArray>
#include <QString>

namespace platform::updates::module::SignatureCheck {

// Signing's checks inside the module, with libsodium.
bool verifyMessage(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

} // namespace platform::updates::module::SignatureCheck
