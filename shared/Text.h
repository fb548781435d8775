#pragma once

#include <QString>

namespace vesk::Text {

// The one comparison form that ignores letter case and diacritics: canonical decomposition with the
// combining marks dropped, then case folding.
QString fold(const QString& text);

// True when `haystack` contains `needle` once both are folded.
bool foldedContains(const QString& haystack, const QString& needle);

} // namespace vesk::Text
