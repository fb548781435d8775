#pragma once

#include "shared/Json.h"

#include <QString>

#include <vector>

namespace platform::intents {

// An enumeration whose value the user or a button picks for an intent's parameter. Besides its raw
// values (`vesk_raw_names`), it declares the text shown for each case (`vesk_display_names`, in the
// same order) and the text that names the type (`vesk_type_display`).
template <typename E>
concept AppEnum = vesk::json::RawEnum<E> && requires(E e)
{
    vesk_display_names(e);
    {
        vesk_type_display(e)
        } -> std::convertible_to<const char*>;
};

template <AppEnum E>
QString displayText(E e)
{
    for (const auto& [value, text] : vesk_display_names(E{}))
        if (value == e)
            return QString::fromUtf8(text);
    return {};
}

template <AppEnum E>
QString typeDisplayText()
{
    return QString::fromUtf8(vesk_type_display(E{}));
}

// Every case, in declaration order: a parameter without a default offers all of them.
template <AppEnum E>
std::vector<E> allCases()
{
    std::vector<E> cases;
    for (const auto& [value, name] : vesk_raw_names(E{}))
        cases.push_back(value);
    return cases;
}

} // namespace platform::intents
