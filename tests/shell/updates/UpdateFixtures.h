#pragma once

#include "platform/updates/UpdateFeed.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace vesk::test {

// An Ed25519 key pair made for one test, signing the way a publisher does.
struct SigningKeys {
    QByteArray publicKey;
    QByteArray secretKey;

    static SigningKeys generate();
    QByteArray sign(const QByteArray& message) const;          // the feed
    QByteArray signPrehashed(const QByteArray& archive) const; // a download
};

// The document a feed address serves.
QByteArray signedFeed(const platform::updates::UpdateFeed& feed, const SigningKeys& keys);

struct ArchiveEntry {
    enum class Kind { file, folder, link, hardLink, fifo };
    QString path{};
    Kind kind = Kind::file;
    QByteArray content{};
    QString target{}; // for links
    int mode = 0644;
};

// A tar archive (pax) of the entries, in order, written with libarchive.
QByteArray tarArchive(const std::vector<ArchiveEntry>& entries);
// The smallest install tree the updater accepts, with a mark in its program.
std::vector<ArchiveEntry> installTree(const QByteArray& programMark);

// A user install at <base>/<version> with <base>/current pointing at it; returns the version folder.
QString makeVersionedInstall(const QString& base, const QString& version);

} // namespace vesk::test
