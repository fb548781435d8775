#include "platform/updates/Signing.h"
#include "platform/updates/UpdateFeed.h"
#include "tests/fuzz/RoundTrip.h"

// The feed record round-trips; the served envelope is opened against the built-in key, which no
// input here is signed with, so opening must refuse without crashing.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    vesk::fuzz::roundTrip<platform::updates::UpdateFeed>(data, size);
    vesk::fuzz::roundTrip<platform::updates::SignedFeed>(data, size);
    static const QByteArray key = platform::updates::Signing::builtInPublicKey();
    try {
        platform::updates::UpdateFeed::open(
            QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), key);
        std::abort();
    } catch (const vesk::VeskError&) {}
    return 0;
}
