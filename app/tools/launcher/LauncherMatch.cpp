#include "app/tools/launcher/LauncherMatch.h"

#include "shared/Text.h"

#include <QHash>
#include <QStringView>

namespace vesk::LauncherMatch {

namespace {

// The letters the standard Greek layout puts on each Latin letter key; "q" types ";" there.
const QHash<char16_t, char16_t>& greekKeys()
{
    static const QHash<char16_t, char16_t> table{{u'α', u'a'}, {u'β', u'b'}, {u'ψ', u'c'}, {u'δ', u'd'}, {u'ε', u'e'},
        {u'φ', u'f'}, {u'γ', u'g'}, {u'η', u'h'}, {u'ι', u'i'}, {u'ξ', u'j'}, {u'κ', u'k'}, {u'λ', u'l'}, {u'μ', u'm'},
        {u'ν', u'n'}, {u'ο', u'o'}, {u'π', u'p'}, {u'ρ', u'r'}, {u'σ', u's'}, {u'ς', u'w'}, {u'τ', u't'}, {u'θ', u'u'},
        {u'ω', u'v'}, {u'χ', u'x'}, {u'υ', u'y'}, {u'ζ', u'z'}};
    return table;
}

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Whether the code point at `i` is a letter or a number; `width` gets its length in code units.
bool wordCharacter(QStringView text, qsizetype i, int& width)
{
    char32_t code = text[i].unicode();
    width = 1;
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        code = QChar::surrogateToUcs4(text[i], text[i + 1]);
        width = 2;
    }
    return QChar::isLetterOrNumber(code);
}

// One bit per ASCII letter or digit and one for every other character: a query whose bits a name
// lacks cannot match it by any rule, since each rule finds every query character in the name.
std::uint64_t characterBits(QStringView text)
{
    std::uint64_t bits = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= u'a' && u <= u'z')
            bits |= std::uint64_t(1) << (u - u'a');
        else if (u >= u'0' && u <= u'9')
            bits |= std::uint64_t(1) << (26 + u - u'0');
        else
            bits |= std::uint64_t(1) << 63;
    }
    return bits;
}

} // namespace

QString prepare(const QString& text)
{
    const QString folded = Text::fold(text);
    qsizetype start = 0;
    qsizetype end = folded.size();
    while (start < end && isSpaceOrTab(folded[start]))
        ++start;
    while (end > start && isSpaceOrTab(folded[end - 1]))
        --end;
    return folded.mid(start, end - start);
}

Name prepareName(const QString& name)
{
    Name prepared{prepare(name), {}, {}, 0};
    prepared.characters = characterBits(prepared.text);
    // Words are the runs of letters and numbers; the initials are their first characters.
    const QStringView view(prepared.text);
    for (qsizetype i = 0; i < view.size();) {
        int width = 1;
        if (!wordCharacter(view, i, width)) {
            i += width;
            continue;
        }
        const qsizetype start = i;
        prepared.initials.append(view.mid(i, width));
        i += width;
        while (i < view.size() && wordCharacter(view, i, width))
            i += width;
        prepared.words.emplace_back(start, i - start);
    }
    return prepared;
}

std::optional<int> score(const QString& query, const Name& name)
{
    if (query.isEmpty())
        return std::nullopt;
    if ((characterBits(query) & ~name.characters) != 0)
        return std::nullopt;
    const QString& text = name.text;
    if (text == query)
        return 100;
    if (text.startsWith(query))
        return 80;
    const QStringView view(text);
    for (const auto& [start, length] : name.words) {
        if (length >= query.size() && view.mid(start, length).startsWith(query))
            return 60;
    }
    if (name.initials.startsWith(query))
        return 50;
    if (text.contains(query))
        return 30;
    return std::nullopt;
}

std::optional<int> score(const QString& query, const QString& text)
{
    return score(prepare(query), prepareName(text));
}

std::optional<QString> latinKeys(const QString& query)
{
    QString text = prepare(query);
    const auto& table = greekKeys();
    bool any = false;
    for (QChar& c : text) {
        const auto found = table.constFind(c.unicode());
        if (found != table.constEnd()) {
            c = QChar(*found);
            any = true;
        }
    }
    if (!any)
        return std::nullopt;
    return text;
}

} // namespace vesk::LauncherMatch
