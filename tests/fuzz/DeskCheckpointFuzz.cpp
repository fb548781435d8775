/*
 * Puts arbitrary bytes through the shared round-trip check as one DeskCheckpoint.
 */
#include "app/desk/DeskCheckpoint.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return vesk::fuzz::roundTrip<vesk::DeskCheckpoint>(data, size);
}
