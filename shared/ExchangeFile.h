#pragma once

#include "shared/AtomicFile.h"
#include "shared/FileError.h"
#include "shared/Json.h"

#include <QString>

#include <optional>

namespace vesk::ExchangeFile {

// How the widget exchange files are read: no location, no readable file or bytes that do not decode
// all give absent, and nothing reaches the caller.
template <typename T>
std::optional<T> read(const std::optional<QString>& location)
{
    if (!location)
        return std::nullopt;
    try {
        const auto bytes = AtomicFile::read(*location);
        if (!bytes)
            return std::nullopt;
        return decode<T>(*bytes);
    } catch (const FileError&) {
        return std::nullopt;
    }
}

// Encodes first, so a record that cannot be encoded leaves the old file untouched.
template <typename T>
void write(const QString& location, const T& record)
{
    AtomicFile::write(location, encode(record));
}

} // namespace vesk::ExchangeFile
