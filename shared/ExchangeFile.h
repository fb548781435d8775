#pragma once

#include "shared/AtomicFile.h"
#include "shared/FileError.h"
#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk::ExchangeFile {

// What one exchange file holds: its record, or none, and then whether that is because the file is
// there but cannot be read or does not decode.
template <typename T>
struct Contents {
    std::optional<T> record;
    bool damaged = false;
};

template <typename T>
Contents<T> load(const QString& location)
{
    try {
        const auto bytes = AtomicFile::read(location);
        if (!bytes)
            return {};
        auto record = decode<T>(*bytes);
        const bool damaged = !record;
        return {std::move(record), damaged};
    } catch (const FileError&) {
        return {std::nullopt, true};
    }
}

// How the widget exchange files are read: no location, no readable file or bytes that do not decode
// all give absent, and nothing reaches the caller.
template <typename T>
std::optional<T> read(const std::optional<QString>& location)
{
    if (!location)
        return std::nullopt;
    return load<T>(*location).record;
}

// Encodes first, so a record that cannot be encoded leaves the old file untouched.
template <typename T>
void write(const QString& location, const T& record)
{
    AtomicFile::write(location, encode(record));
}

} // namespace vesk::ExchangeFile
