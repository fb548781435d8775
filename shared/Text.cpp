/*
 * Compares and adapts display text. Folding is the basis of searching and of name checks: plain
 * ASCII takes a short path, and other text is decomposed, stripped of marks and case folded.
 */
#include "shared/Text.h"

namespace vesk::Text {

// Identical strings skip the normalization, which is needed only when the code units differ.
bool equivalent(const QString& a, const QString& b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString fold(const QString& text)
{
    // ASCII, which most names are, decomposes to itself, holds no marks and folds to lower case.
    const auto* const begin = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = begin + text.size();
    bool upper = false;
    const char16_t* at = begin;
    for (; at != end && *at < 0x80; ++at)
        upper = upper || (*at >= u'A' && *at <= u'Z');
    if (at == end) {
        // Nothing to change, so the input itself is returned without building a new string.
        if (!upper)
            return text;
        QString lowered(text.size(), Qt::Uninitialized);
        char16_t* out = reinterpret_cast<char16_t*>(lowered.data());
        for (const char16_t* c = begin; c != end; ++c)
            *out++ = *c >= u'A' && *c <= u'Z' ? char16_t(*c + (u'a' - u'A')) : *c;
        return lowered;
    }

    // Decomposition separates accents from letters: "é" becomes "e" plus a combining mark, which
    // the loop drops.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    const QChar* const chars = decomposed.constData();
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        // The bounds test keeps a high surrogate at the very end from reading past the text.
        const char32_t code = chars[i].isHighSurrogate() && i + 1 < decomposed.size()
            ? QChar::surrogateToUcs4(chars[i], chars[i + 1])
            : chars[i].unicode();
        const int width = code > 0xFFFF ? 2 : 1;
        const auto category = QChar::category(code);
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining
            && category != QChar::Mark_Enclosing)
            kept.append(chars + i, width);
        // Skips the second half of a surrogate pair, on top of the loop's own step.
        i += width - 1;
    }
    // Qt folds one character to one; sharp s is the full folding that matters in names.
    return kept.toCaseFolded().replace(QChar(0x00DF), QStringLiteral("ss"));
}

bool foldedContains(const QString& haystack, const QString& needle)
{
    // A needle that folds to nothing, such as a lone combining accent, is found in every text.
    return fold(haystack).contains(fold(needle));
}

QString sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

QString literalMnemonics(QString text)
{
    return text.replace(QLatin1Char('&'), QLatin1String("&&"));
}

} // namespace vesk::Text
