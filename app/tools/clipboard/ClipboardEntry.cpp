/*
 * Derives a history row's text and symbol from whichever alternative the content holds; what is
 * neither text nor files is treated as an image.
 */
#include "app/tools/clipboard/ClipboardEntry.h"

#include "app/tools/pocket/PocketInput.h"

namespace vesk {

namespace {

constexpr qsizetype titleLength = 200;

// The first `count` characters, never splitting a surrogate pair.
QString leftCharacters(const QString& text, qsizetype count)
{
    qsizetype units = 0;
    // A high surrogate with a unit after it advances by two, so a cut at 1 character keeps both
    // halves of a pair; one at the very end counts as a single unit.
    for (qsizetype seen = 0; units < text.size() && seen < count; ++seen)
        units += text.at(units).isHighSurrogate() && units + 1 < text.size() ? 2 : 1;
    return text.left(units);
}

} // namespace

QString ClipboardEntry::title() const
{
    if (const auto* text = std::get_if<Text>(&content)) {
        QString title = leftCharacters(text->text().trimmed(), titleLength);
        title.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return title;
    }
    if (const auto* files = std::get_if<Files>(&content)) {
        // Only exactly one file shows its name; an empty list reads "0 files".
        if (files->urls.size() == 1)
            return files->urls.front().fileName();
        return QString::number(files->urls.size()) + QStringLiteral(" files");
    }
    return QStringLiteral("Image");
}

QString ClipboardEntry::icon() const
{
    if (const auto* text = std::get_if<Text>(&content))
        return PocketInput::webURL(text->text()) ? QStringLiteral("link") : QStringLiteral("text.alignleft");
    if (std::holds_alternative<Files>(content))
        return QStringLiteral("doc");
    return QStringLiteral("photo");
}

} // namespace vesk
