#pragma once

#include <QString>

#include <optional>

// Sums typed into the launcher: whether the query is one, its value and the text of its answer row.
// Pure functions, safe on any thread.
namespace vesk::LauncherMath {

// Longest cleaned sum that is evaluated, in characters.
inline constexpr int maxLength = 200;
// Deepest nesting of factors and brackets one evaluation goes to.
inline constexpr int maxDepth = 59;

// The value of the sum in `text`, or nothing when it is not a sum, cannot be read or gives no finite
// number. "×", "÷" and "−" count as operators, "," as the decimal point; spaces and "=" are ignored.
std::optional<double> answer(const QString& text);

// The value as the answer row shows it: POSIX digits, no grouping, at most 8 fraction digits (the
// exact value rounded half to even), no trailing zeros.
QString format(double value);

} // namespace vesk::LauncherMath
