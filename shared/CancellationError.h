#pragma once

#include <exception>

namespace vesk {

// Thrown by blocking work that saw its stop token requested; it carries no user-facing text.
class CancellationError : public std::exception {
public:
    const char* what() const noexcept override { return "cancelled"; }
};

} // namespace vesk
