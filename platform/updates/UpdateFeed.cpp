/*
 * Turns the served update document into an `UpdateFeed` that `Updater` can act on. The served JSON
 * is an envelope, `SignedFeed`, whose `feed` field holds the inner JSON as raw bytes.
 * `UpdateFeed::open` decodes the envelope, verifies those bytes and only then decodes them into
 * the feed with its downloads. The `toJson` and `fromJson` pairs define the field names for both
 * layers, so a name changed in one must change in the other.
 */
#include "platform/updates/UpdateFeed.h"

#include "platform/updates/ModuleUpdates.h"
#include "platform/updates/Signing.h"

#include <QRegularExpression>

namespace platform::updates {

namespace json = vesk::json;

void UpdateDownload::toJson(json::Object& obj) const
{
    json::put(obj, "url", url);
    json::put(obj, "length", length);
    json::put(obj, "signature", signature);
}

UpdateDownload UpdateDownload::fromJson(const json::Object& obj)
{
    return UpdateDownload{json::req<QString>(obj, "url"), json::req<std::int64_t>(obj, "length"),
        json::req<json::Data>(obj, "signature")};
}

void UpdateFeed::toJson(json::Object& obj) const
{
    json::put(obj, "version", version);
    json::put(obj, "notes", notes);
    json::put(obj, "page", page);
    json::put(obj, "downloads", downloads);
}

UpdateFeed UpdateFeed::fromJson(const json::Object& obj)
{
    return UpdateFeed{json::req<QString>(obj, "version"), json::req<QString>(obj, "notes"),
        json::req<QString>(obj, "page"), json::req<std::map<QString, UpdateDownload>>(obj, "downloads")};
}

void SignedFeed::toJson(json::Object& obj) const
{
    json::put(obj, "feed", feed);
    json::put(obj, "signature", signature);
}

SignedFeed SignedFeed::fromJson(const json::Object& obj)
{
    return SignedFeed{json::req<json::Data>(obj, "feed"), json::req<json::Data>(obj, "signature")};
}

UpdateFeed UpdateFeed::open(const QByteArray& document, const QByteArray& publicKey)
{
    const auto envelope = vesk::decode<SignedFeed>(document);
    if (!envelope)
        throw vesk::VeskError(QStringLiteral("The update feed could not be read."));
    // Asked before verifying, so that an absent module gets its own message and not the one about
    // a wrong signature.
    if (!ModuleUpdates::standard().loaded())
        throw vesk::VeskError(ModuleUpdates::unavailableText());
    if (!Signing::verifyMessage(envelope->feed.bytes, envelope->signature.bytes, publicKey))
        throw vesk::VeskError(QStringLiteral("The update feed is not signed with Tallowmere's key."));
    auto feed = vesk::decode<UpdateFeed>(envelope->feed.bytes);
    if (!feed || !isSafeVersion(feed->version))
        throw vesk::VeskError(QStringLiteral("The update feed could not be read."));
    // One length of zero or less refuses the whole feed, even when it belongs to another
    // architecture.
    for (const auto& [arch, download] : feed->downloads)
        if (download.length <= 0)
            throw vesk::VeskError(QStringLiteral("The update feed could not be read."));
    return *feed;
}

bool isSafeVersion(const QString& version)
{
    // One digit plus up to 63 further characters gives the limit of 64. "1.2.3-rc1" passes, "v1.2"
    // fails on its first character, and "1..2" matches the pattern but fails the separate ".."
    // test.
    static const QRegularExpression pattern(QStringLiteral("^[0-9][0-9A-Za-z.+-]{0,63}$"));
    return pattern.match(version).hasMatch() && !version.contains(QStringLiteral(".."));
}

} // namespace platform::updates
