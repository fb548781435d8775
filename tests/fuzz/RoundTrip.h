#pragma once

// The check every decoder's fuzz target makes: no crash, and a record that decodes encodes to bytes
// that decode to the same record.
#include "shared/Json.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace vesk::fuzz {

template <typename T>
int roundTrip(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto first = decode<T>(bytes);
    if (!first)
        return 0;
    const auto second = decode<T>(encode(*first));
    if (!second || !(*second == *first))
        std::abort();
    return 0;
}

} // namespace vesk::fuzz
