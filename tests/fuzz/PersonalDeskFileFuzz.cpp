#include "app/desk/PersonalDeskFile.h"
#include "shared/Json.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

// A layout file has no equality of its own: a file that decodes writes bytes that decode and write
// the same bytes again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto first = vesk::decode<vesk::PersonalDeskFile>(bytes);
    if (!first)
        return 0;
    const QByteArray written = vesk::encodePretty(*first);
    const auto second = vesk::decode<vesk::PersonalDeskFile>(written);
    if (!second || vesk::encodePretty(*second) != written)
        std::abort();
    return 0;
}
