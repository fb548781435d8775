/*
 * Checks detached Ed25519 signatures with libsodium, over a message in memory or over a file
 * streamed in pieces through the pre-hashed variant. Both checks first pass the same gate for
 * lengths and library start-up, and both answer false on a failure, so a caller cannot tell an
 * unreadable file from a wrong signature.
 */
#include "platform/updates/module/SignatureCheck.h"

#include "platform/updates/Signing.h"
#include "platform/updates/UpdatesLog.h"

#include <QFile>

#include <sodium.h>

namespace platform::updates::module::SignatureCheck {

namespace {

bool ready()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok)
        qCWarning(lcUpdates) << "libsodium did not initialise; every signature is refused";
    return ok;
}

bool shapesFit(const QByteArray& signature, const QByteArray& publicKey)
{
    // libsodium takes bare pointers and assumes the full lengths, so a short array has to be
    // turned away before any call.
    return signature.size() == Signing::signatureSize && publicKey.size() == Signing::publicKeySize && ready();
}

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

bool verifyMessage(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey)
{
    if (!shapesFit(signature, publicKey))
        return false;
    return crypto_sign_verify_detached(
               bytes(signature), bytes(message), static_cast<unsigned long long>(message.size()), bytes(publicKey))
        == 0;
}

bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey)
{
    if (!shapesFit(signature, publicKey))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The pre-hashed variant signs differently from the whole-message one, so a signature made for
    // one check does not pass the other.
    crypto_sign_state state;
    crypto_sign_init(&state);
    QByteArray piece(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return false;
        if (got == 0)
            break;
        // Just the bytes read are hashed, since the buffer's tail may be stale: 70000 bytes can
        // arrive as 65536 and then 4464.
        crypto_sign_update(&state, bytes(piece), static_cast<unsigned long long>(got));
    }
    QByteArray copy = signature; // the verifier takes a non-const pointer
    return crypto_sign_final_verify(&state, reinterpret_cast<unsigned char*>(copy.data()), bytes(publicKey)) == 0;
}

} // namespace platform::updates::module::SignatureCheck
