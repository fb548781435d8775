#pragma once

#include <QtGlobal>

#include <exception>

namespace vesk {

// A player answered with an error, or cannot do what was asked. Private to the link: callers treat it
// like any other error and never read the code.
struct MusicLinkError : std::exception {
    explicit MusicLinkError(qint32 errorCode) : code(errorCode) {}
    const char* what() const noexcept override { return "The player refused the request."; }

    static constexpr qint32 noResult = -1701;
    static constexpr qint32 notInDictionary = -1708;

    qint32 code;
};

} // namespace vesk
