#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace platform::updates::Signing {

inline constexpr int publicKeySize = 32;
inline constexpr int signatureSize = 64;

// The Ed25519 public key compiled into the program (a build setting), raw bytes.
QByteArray builtInPublicKey();
// A key from strict Base64; absent unless it is exactly 32 bytes.
std::optional<QByteArray> publicKeyFromBase64(const QString& text);

// Ed25519 over a whole message (the feed document).
bool verifyMessage(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
// Ed25519ph (SHA-512 prehash) over a file read in pieces, so a large download never sits in memory.
bool verifyFile(const QString& path, const QByteArray& signature, const QByteArray& publicKey);

} // namespace platform::updates::Signing
