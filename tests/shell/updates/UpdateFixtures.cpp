/*
 * Makes the inputs the update tests work on: signing keys and signatures with libsodium, tar
 * archives in memory with libarchive, and an installed version on disk. The parts are meant to be
 * chained: installTree() gives entries, tarArchive() turns them into bytes, and signPrehashed()
 * signs those bytes. Return codes from libarchive are not passed on, so a test sees only the
 * resulting bytes.
 */
#include "tests/shell/updates/UpdateFixtures.h"

#include <QDir>
#include <QFile>

#include <archive.h>
#include <archive_entry.h>
#include <sodium.h>

#include <filesystem>
#include <memory>

namespace vesk::test {

namespace {

// The pointer belongs to the array and holds only while that array lives unchanged.
const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

} // namespace

SigningKeys SigningKeys::generate()
{
    // sodium_init() returns 1 when the library is already set up, so calling this repeatedly is
    // fine; only a negative result means failure, and then both keys stay empty.
    if (sodium_init() < 0)
        return {};
    // libsodium writes through bare pointers, so both buffers must have their full size
    // beforehand.
    SigningKeys keys{QByteArray(crypto_sign_PUBLICKEYBYTES, 0), QByteArray(crypto_sign_SECRETKEYBYTES, 0)};
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(keys.publicKey.data()),
        reinterpret_cast<unsigned char*>(keys.secretKey.data()));
    return keys;
}

QByteArray SigningKeys::sign(const QByteArray& message) const
{
    QByteArray signature(crypto_sign_BYTES, 0);
    // The signature comes alone, without the message; its length is fixed, hence the null in place
    // of a length to fill in.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytes(message),
        static_cast<unsigned long long>(message.size()), bytes(secretKey));
    return signature;
}

QByteArray SigningKeys::signPrehashed(const QByteArray& archive) const
{
    // The multi-part calls sign a hash of the data (Ed25519ph), so the result differs from sign()
    // over the same bytes and one can't stand in for the other.
    crypto_sign_state state;
    crypto_sign_init(&state);
    crypto_sign_update(&state, bytes(archive), static_cast<unsigned long long>(archive.size()));
    QByteArray signature(crypto_sign_BYTES, 0);
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(signature.data()), nullptr, bytes(secretKey));
    return signature;
}

QByteArray signedFeed(const platform::updates::UpdateFeed& feed, const SigningKeys& keys)
{
    // Encoded once and kept, so the signature covers the very bytes that go into the signed feed.
    const QByteArray document = vesk::encode(feed);
    return vesk::encode(platform::updates::SignedFeed{{document}, {keys.sign(document)}});
}

QByteArray tarArchive(const std::vector<ArchiveEntry>& entries)
{
    // 4 << 20 is 4,194,304 bytes; the entries with their headers and padding must fit in it, as
    // libarchive can't grow this buffer.
    QByteArray out(4 << 20, 0);
    size_t used = 0;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_open_memory(writer.get(), out.data(), static_cast<size_t>(out.size()), &used);
    // Paths, targets and repeats are passed on as given, which is how the tests get archives with
    // entries like ../outside/evil.
    for (const auto& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname_utf8(entry, item.path.toUtf8().constData());
        archive_entry_set_perm(entry, static_cast<mode_t>(item.mode));
        switch (item.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // A tar header comes before the data and states its length, so the size has to be
            // known before the header is written.
            archive_entry_set_size(entry, item.content.size());
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ArchiveEntry::Kind::link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink_utf8(entry, item.target.toUtf8().constData());
            break;
        case ArchiveEntry::Kind::hardLink:
            // A hard link is a regular entry that names another path; it gets no size here and no
            // data below.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink_utf8(entry, item.target.toUtf8().constData());
            break;
        case ArchiveEntry::Kind::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_write_header(writer.get(), entry);
        if (item.kind == ArchiveEntry::Kind::file && !item.content.isEmpty())
            archive_write_data(writer.get(), item.content.constData(), static_cast<size_t>(item.content.size()));
        archive_entry_free(entry);
    }
    // Closing writes the end of the archive and brings the byte count up to date, so it must come
    // before the cut to the used length.
    archive_write_close(writer.get());
    out.truncate(static_cast<qsizetype>(used));
    return out;
}

std::vector<ArchiveEntry> installTree(const QByteArray& programMark)
{
    using Kind = ArchiveEntry::Kind;
    // Only bin has a folder entry; lib/tallowmere and share/applications appear just as parts of
    // file paths, so unpacking has to create them. The mark "new" makes the program read
    // "#!/bin/sh", then "# new".
    return {
        {QStringLiteral("bin"), Kind::folder, {}, {}, 0755},
        {QStringLiteral("bin/tallowmere"), Kind::file, "#!/bin/sh\n# " + programMark + "\n", {}, 0755},
        {QStringLiteral("lib/tallowmere/libvesk.so.1"), Kind::file, "library", {}, 0644},
        {QStringLiteral("lib/tallowmere/libvesk.so"), Kind::link, {}, QStringLiteral("libvesk.so.1"), 0777},
        {QStringLiteral("share/applications/tallowmere.desktop"), Kind::file, "[Desktop Entry]\n", {}, 0644},
    };
}

QString makeVersionedInstall(const QString& base, const QString& version)
{
    const QString root = base + QLatin1Char('/') + version;
    QDir().mkpath(root + QStringLiteral("/bin"));
    QFile program(root + QStringLiteral("/bin/tallowmere"));
    program.open(QIODevice::WriteOnly);
    program.write("#!/bin/sh\n# running\n");
    program.setPermissions(program.permissions() | QFileDevice::ExeOwner);
    program.close();
    // The link holds only the version, so base/current resolves within base and ends at root.
    // create_symlink() throws if current already exists, so each base can take one call.
    std::filesystem::create_symlink(version.toStdString(), (base + QStringLiteral("/current")).toStdString());
    return root;
}

} // namespace vesk::test
