#pragma once

#include "shared/VeskError.h"

#include <QString>

#include <functional>

namespace vesk::test {

// The message of the VeskError that `call` throws; empty when it throws none.
inline QString thrownMessage(const std::function<void()>& call)
{
    try {
        call();
    } catch (const VeskError& error) {
        return error.message();
    }
    return {};
}

} // namespace vesk::test
