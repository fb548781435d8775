/*
 * Puts arbitrary bytes through the shared round-trip check as recipes keyed by text.
 */
#include "app/desk/DeskSessionRecipe.h"
#include "tests/fuzz/RoundTrip.h"

#include <map>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return vesk::fuzz::roundTrip<std::map<QString, vesk::DeskSessionRecipe>>(data, size);
}
