#pragma once

#include <QString>

namespace vesk::Text {

// The one comparison form that ignores letter case and diacritics: canonical decomposition with the
// combining marks dropped, then case folding.
QString fold(const QString& text);

// Canonically equivalent texts (composed or decomposed accents) are equal.
bool equivalent(const QString& a, const QString& b);

// True when `haystack` contains `needle` once both are folded.
bool foldedContains(const QString& haystack, const QString& needle);

// The text with its first letter in capitals, for a name that opens a sentence ("your music player").
QString sentence(QString text);

// The text as a menu item or button shows it literally: each "&" doubled, so none marks a mnemonic.
QString literalMnemonics(QString text);

} // namespace vesk::Text
