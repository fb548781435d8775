/*
 * Cleans names and maps the pet's settings to and from JSON. cleanName() runs when a record is
 * read and again when a name is shown, so neither path relies on the text being tidy already;
 * toJson() writes the name as it stands.
 */
#include "app/pet/PetIdentity.h"

#include <QTextBoundaryFinder>

namespace vesk {

namespace {

QString collapseWhiteSpace(const QString& text)
{
    QStringList parts;
    QString part;
    // Walking whole code points keeps surrogate pairs together.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isSpace(c)) {
            if (!part.isEmpty())
                parts.push_back(std::exchange(part, {}));
        } else {
            part += QString::fromUcs4(&c, 1);
        }
    }
    if (!part.isEmpty())
        parts.push_back(part);
    return parts.join(QLatin1Char(' '));
}

bool isControlOrEmbedding(char32_t c)
{
    return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E);
}

} // namespace

QString PetIdentity::cleanName(const QString& text)
{
    QString kept;
    // White space is folded first because tabs and line breaks are control characters too: a tab
    // between two words becomes a space instead of vanishing and joining them.
    for (const char32_t c : collapseWhiteSpace(text).toUcs4())
        if (!isControlOrEmbedding(c))
            kept += QString::fromUcs4(&c, 1);
    // Removing a mark can leave a space at either end or two in a row.
    kept = collapseWhiteSpace(kept);

    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, kept);
    int count = 0;
    qsizetype end = 0;
    // end is in UTF-16 units while count is in graphemes, so an emoji made of several units is
    // kept or cut whole. An empty text yields -1 at once and leaves end at 0.
    while (count < longestName) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0)
            break;
        end = next;
        ++count;
    }
    return kept.left(end);
}

QString PetIdentity::displayName(const QString& fallback) const
{
    const QString cleaned = cleanName(name);
    return cleaned.isEmpty() ? fallback : cleaned;
}

void PetIdentity::toJson(json::Object& obj) const
{
    json::put(obj, "name", name);
    json::put(obj, "personality", rawText(personality));
    json::put(obj, "accessory", rawText(accessory));
    json::put(obj, "focusBuddy", focusBuddy);
}

PetIdentity PetIdentity::fromJson(const json::Object& obj)
{
    PetIdentity identity;
    identity.name = cleanName(json::opt<QString>(obj, "name").value_or(QString()));
    if (const auto text = json::opt<QString>(obj, "personality"))
        identity.personality = fromRawText<PetPersonality>(*text).value_or(PetPersonality::playful);
    if (const auto text = json::opt<QString>(obj, "accessory"))
        identity.accessory = fromRawText<PetWearable>(*text).value_or(PetWearable::none);
    identity.focusBuddy = json::opt<bool>(obj, "focusBuddy").value_or(true);
    return identity;
}

} // namespace vesk
