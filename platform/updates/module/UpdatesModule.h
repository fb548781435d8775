#pragma once

// The update checks and installs as a module of their own: libsodium and libarchive, with the
// compressors it brings, load on the first signature check or unpack, not at start-up. Both sides
// are built together from this header; nothing else calls the module.

#include <QByteArray>
#include <QString>

namespace platform::updates::module {

struct Functions {
    // Ed25519 over a whole message, and Ed25519ph over a file read in pieces; the shapes are checked.
    bool (*verifyMessage)(const QByteArray& message, const QByteArray& signature, const QByteArray& publicKey);
    bool (*verifyFile)(const QString& path, const QByteArray& signature, const QByteArray& publicKey);
    // Empty once the archive is unpacked, else the user's text of why not.
    QString (*unpack)(const QString& archivePath, const QString& destination);
};

using TableFunction = const Functions* (*)();
inline constexpr const char* tableSymbol = "tallowmere_updates";
inline constexpr const char* fileName = "libtallowmere-updates.so";

} // namespace platform::updates::module

extern "C" const platform::updates::module::Functions* tallowmere_updates();
