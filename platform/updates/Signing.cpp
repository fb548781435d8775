/*
 * Checks the sizes of keys and signatures, then leaves the verification to the shared update
 * module. When the compiled-in text is no valid key, builtInPublicKey() gives an empty array,
 * which both verify functions refuse because they want exactly 32 bytes.
 */
#include "platform/updates/Signing.h"

#include "platform/updates/ModuleUpdates.h"
#include "shared/Json.h"

namespace platform::updates::Signing {

QByteArray builtInPublicKey()
{
    return publicKeyFromBase64(QStringLiteral(VESK_UPDATE_PUBLIC_KEY)).value_or(QByteArray());
}

std::optional<QByteArray> publicKeyFromBase64(const QString& text)
{
    // The decoded size is what counts: a key of 32 bytes is 44 characters of padded Base64.
    auto key = vesk::json::fromStrictBase64(text.toStdString());
    if (!key || key->size() != publicKeySize)
        return std::nullopt;
    return key;
}

bool verifyMessage(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    // A signature of the wrong shape is refused without loading the module.
    return signature.size() == signatureSize && publicKey.size() == publicKeySize
        && ModuleUpdates::standard().verifyMessage(message, signature, publicKey);
}

bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey)
{
    return signature.size() == signatureSize && publicKey.size() == publicKeySize
        && ModuleUpdates::standard().verifyFile(path, signature, publicKey);
}

} // namespace platform::updates::Signing
