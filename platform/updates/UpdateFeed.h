#pragma once

#include "shared/Json.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>

namespace platform::updates {

// One install tree for one architecture: a tar archive, its length in bytes, and its Ed25519ph
// signature made with the publisher's key.
struct UpdateDownload {
    QString url;
    std::int64_t length = 0;
    vesk::json::Data signature;

    bool operator==(const UpdateDownload&) const = default;
    void toJson(vesk::json::Object& obj) const;
    static UpdateDownload fromJson(const vesk::json::Object& obj);
};

// The newest release as the feed names it. `page` is the download page that installs managed by a
// package manager open; `downloads` is keyed by CPU architecture ("x86_64", "arm64").
struct UpdateFeed {
    QString version;
    QString notes;
    QString page;
    std::map<QString, UpdateDownload> downloads;

    bool operator==(const UpdateFeed&) const = default;
    void toJson(vesk::json::Object& obj) const;
    static UpdateFeed fromJson(const vesk::json::Object& obj);

    // The served document: the envelope, its signature checked against `publicKey` over the exact
    // feed bytes, then the feed itself. Throws vesk::VeskError with the user's text when any step
    // fails, so nothing of an unsigned feed is ever read.
    static UpdateFeed open(const QByteArray& document, const QByteArray& publicKey);
};

// What the feed address serves: the feed's JSON bytes and the signature over exactly those bytes,
// so no re-encoding has to agree with the signer's.
struct SignedFeed {
    vesk::json::Data feed;
    vesk::json::Data signature;

    bool operator==(const SignedFeed&) const = default;
    void toJson(vesk::json::Object& obj) const;
    static SignedFeed fromJson(const vesk::json::Object& obj);
};

// A version text that is safe as a folder name: digits, letters, '.', '-', '+', starting with a
// digit, at most 64 characters.
bool isSafeVersion(const QString& version);

} // namespace platform::updates
