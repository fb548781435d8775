/*
 * Bytes that decode as these preferences must encode and decode again to an equal record.
 */
#include "app/desk/SmartLayoutPreferences.h"
#include "tests/fuzz/RoundTrip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return vesk::fuzz::roundTrip<vesk::SmartLayoutPreferences>(data, size);
}
