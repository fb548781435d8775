// The stored Pocket and the file reference record inside each file entry: both come from files
// another program may edit.
#include "app/tools/pocket/PocketEntry.h"
#include "platform/bookmarks/FileReference.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk::fuzz::roundTrip<platform::bookmarks::FileReference>(data, size);
    const auto entries = vesk::decode<std::vector<vesk::PocketEntry>>(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!entries)
        return 0;
    for (const vesk::PocketEntry& entry : *entries) {
        // The load rules must hold for anything that decodes.
        if (entry.valid() && entry.isFile() == entry.link.has_value())
            std::abort();
        if (entry.bookmark)
            vesk::fuzz::roundTrip<platform::bookmarks::FileReference>(
                reinterpret_cast<const std::uint8_t*>(entry.bookmark->constData()),
                static_cast<std::size_t>(entry.bookmark->size()));
    }
    return vesk::fuzz::roundTrip<std::vector<vesk::PocketEntry>>(data, size);
}
