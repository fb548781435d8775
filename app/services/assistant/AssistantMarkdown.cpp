/*
 * Turns an answer's inline Markdown into styled runs, and those runs into HTML. parse() has
 * Scanner cut the text into tokens, lets pair() match the emphasis delimiters among them, then
 * walks the tokens with the current emphasis, strength and link to emit runs. Pairing needs the
 * complete token list, since a delimiter's role depends on what follows it. Markup that finds no
 * partner comes out as the characters typed. html() only wraps runs in tags and knows nothing of
 * Markdown.
 */
#include "app/services/assistant/AssistantMarkdown.h"

#include <array>
#include <map>

namespace vesk {

namespace AssistantMarkdown {

namespace {

bool isSpace(QChar c)
{
    return c.isSpace();
}

bool isPunctuation(QChar c)
{
    // Symbols such as "$" and "+" count too, as they affect which side of a delimiter run can open
    // or close.
    return c.isPunct() || c.isSymbol();
}

bool isAsciiPunctuation(QChar c)
{
    // The characters a backslash can escape: "\*" gives a plain "*", while in "\d" the backslash
    // stays.
    return c.unicode() < 128 && c.isPrint() && !c.isLetterOrNumber() && !c.isSpace();
}

bool allowedLink(const QString& url)
{
    // An address with another scheme, such as "file:" or "javascript:", makes no link, and its
    // brackets stay as typed.
    return url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// One piece of the scanned text. pair() fills in opens and closes, at most one of them per token;
// a delimiter with both at 0 is shown as typed.
struct Token {
    enum class Kind { text, code, delimiter, linkStart, linkEnd };
    Kind kind = Kind::text;
    QString text; // as typed, the code span's content, or the link's address
    QChar mark;
    int length = 0;
    bool canOpen = false;
    bool canClose = false;
    int opens = 0;  // the delimiter opened this much emphasis
    int closes = 0; // the delimiter closed this much emphasis
    bool dead = false;
};

// Cuts the text into tokens in one pass. Every look ahead is bounded so that no character is looked
// at more than a few times: the brackets' positions are known beforehand, a link's address stops at
// the next bracket, and code spans find their closing run through one cursor per run length.
class Scanner {
public:
    // Keeps a reference to the text, which must outlive the scanner.
    explicit Scanner(const QString& text) : s(text), n(int(text.size()))
    {
        // The extra entry lets a lookup at i + 1 work for the last character, and the value n
        // means there is no further bracket. For "a]b", nextClose is 1, 1, 3, 3.
        nextClose.assign(std::size_t(n) + 1, n);
        nextOpen.assign(std::size_t(n) + 1, n);
        for (int i = n - 1; i >= 0; --i) {
            nextClose[std::size_t(i)] = s[i] == u']' ? i : nextClose[std::size_t(i) + 1];
            nextOpen[std::size_t(i)] = s[i] == u'[' ? i : nextOpen[std::size_t(i) + 1];
        }
        for (int i = 0; i < n;) {
            if (s[i] != u'`') {
                ++i;
                continue;
            }
            int j = i;
            while (j < n && s[j] == u'`')
                ++j;
            // Starts are stored in ascending order, which the forward-only cursors in code() rely
            // on.
            ticks[j - i].push_back(i);
            i = j;
        }
    }

    // Scans the range from "from" up to but not including "to". link() calls it again for a link's
    // label, so the tokens of both levels land in one list in text order.
    void scan(int from, int to)
    {
        int i = from;
        while (i < to) {
            const QChar c = s[i];
            if (c == u'\\' && i + 1 < to && isAsciiPunctuation(s[i + 1])) {
                literal(s[i + 1]);
                i += 2;
            } else if (c == u'`') {
                i = code(i, to);
            } else if (c == u'*' || c == u'_') {
                i = delimiter(i, to);
            } else if (c == u'[' && !inLink) {
                i = link(i, to);
            } else {
                literal(c);
                ++i;
            }
        }
    }

    std::vector<Token> tokens;

private:
    void literal(QChar c)
    {
        // Neighbouring literal characters share one text token, so plain text does not cost a
        // token per character.
        if (tokens.empty() || tokens.back().kind != Token::Kind::text)
            tokens.push_back({});
        tokens.back().text += c;
    }
    void literal(const QString& text)
    {
        if (tokens.empty() || tokens.back().kind != Token::Kind::text)
            tokens.push_back({});
        tokens.back().text += text;
    }

    int code(int i, int to)
    {
        int j = i;
        while (j < to && s[j] == u'`')
            ++j;
        const int length = j - i;
        // The first run of exactly this length at or after j, if it ends within the range.
        auto found = ticks.find(length);
        // The cursor never moves back. That works because scanning only moves forward, so a run
        // before j is of no use to later spans either.
        std::size_t& cursor = cursors[length];
        while (found != ticks.end() && cursor < found->second.size() && found->second[cursor] < j)
            ++cursor;
        // Without a closing run of the same length the backticks are text, and scanning goes on
        // right after them. A run that ends beyond the range does not count, so a span begun in a
        // link's label cannot close outside it.
        if (found == ticks.end() || cursor >= found->second.size() || found->second[cursor] + length > to) {
            literal(s.mid(i, length));
            return j;
        }
        const int close = found->second[cursor];
        QString content = s.mid(j, close - j);
        // One space on each side is padding, which lets a span begin or end with a backtick.
        // Content made only of spaces is kept whole.
        if (content.size() >= 2 && content.front() == u' ' && content.back() == u' ' && content.trimmed().size() != 0)
            content = content.mid(1, content.size() - 2);
        Token token;
        token.kind = Token::Kind::code;
        token.text = content;
        tokens.push_back(token);
        return close + length;
    }

    int delimiter(int i, int to)
    {
        const QChar mark = s[i];
        int j = i;
        while (j < to && s[j] == mark)
            ++j;
        // The edges of the text count as spaces. The bound here is n rather than "to", so a run at
        // the end of a link's label sees the "]" after it.
        const QChar before = i > 0 ? s[i - 1] : QChar(u' ');
        const QChar after = j < n ? s[j] : QChar(u' ');
        // A run can open when it leans on the text after it and close when it leans on the text
        // before it. In "**bold**" the first run is only left and the second only right; in "a *
        // b" the star is neither and stays text.
        const bool left = !isSpace(after) && (!isPunctuation(after) || isSpace(before) || isPunctuation(before));
        const bool right = !isSpace(before) && (!isPunctuation(before) || isSpace(after) || isPunctuation(after));
        Token token;
        token.kind = Token::Kind::delimiter;
        token.text = s.mid(i, j - i);
        token.mark = mark;
        token.length = j - i;
        // Runs longer than strong emphasis, and "_" inside words, stay as typed.
        if (token.length <= 3) {
            // In "snake_case" the underscore is both left and right with letters around it, so it
            // can neither open nor close; a "*" in the same place could do both.
            token.canOpen = mark == u'*' ? left : left && (!right || isPunctuation(before));
            token.canClose = mark == u'*' ? right : right && (!left || isPunctuation(after));
        }
        tokens.push_back(token);
        return j;
    }

    int link(int i, int to)
    {
        // The label must end before another "[" begins. In "[a [b](address)" the first bracket
        // therefore becomes text and the link starts at the second.
        const int close = nextClose[std::size_t(i) + 1];
        const bool closes =
            close < to && close < nextOpen[std::size_t(i) + 1] && close + 1 < to && s[close + 1] == u'(';
        if (closes) {
            // The address ends at the first space, bracket, parenthesis or "<". Unless that
            // character is ")", there is no link, so an address with parentheses inside it is left
            // as typed.
            int end = close + 2;
            while (end < to && s[end] != u')' && s[end] != u'(' && s[end] != u'[' && s[end] != u']' && s[end] != u'<'
                && !isSpace(s[end]))
                ++end;
            const QString url = s.mid(close + 2, end - close - 2);
            if (end < to && s[end] == u')' && allowedLink(url)) {
                Token start;
                start.kind = Token::Kind::linkStart;
                start.text = url;
                tokens.push_back(start);
                inLink = true;
                // Scanned between the two link tokens, so emphasis and code in the label are
                // recognised and lie inside the link.
                scan(i + 1, close);
                inLink = false;
                Token finish;
                finish.kind = Token::Kind::linkEnd;
                tokens.push_back(finish);
                return end + 1;
            }
        }
        // Only the bracket itself becomes text; what follows is scanned as usual and may still
        // hold markup.
        literal(s[i]);
        return i + 1;
    }

    const QString& s;
    const int n;
    std::vector<int> nextClose;
    std::vector<int> nextOpen;
    std::map<int, std::vector<int>> ticks; // where each run of backticks starts, by length
    std::map<int, std::size_t> cursors;
    bool inLink = false;
};

// Pairs emphasis delimiters: a closer takes the latest live opener of its mark and length, and every
// opener after that one can no longer close (no crossing). A link's text pairs only within itself.
void pair(std::vector<Token>& tokens)
{
    std::vector<int> order;                 // live openers, in order
    std::array<std::vector<int>, 6> stacks; // the same by mark and length, dead ones dropped lazily
    int floor = 0;
    // Ends every live opener at or after the given token index. Their entries in the stacks remain
    // and are skipped by the dead mark.
    const auto kill = [&](int after) {
        while (!order.empty() && order.back() >= after) {
            tokens[std::size_t(order.back())].dead = true;
            order.pop_back();
        }
    };
    for (int t = 0; t < int(tokens.size()); ++t) {
        Token& token = tokens[std::size_t(t)];
        if (token.kind == Token::Kind::linkStart) {
            // Openers before this index are out of reach until the link ends.
            floor = t;
            continue;
        }
        if (token.kind == Token::Kind::linkEnd) {
            // Openers left over in the label die here, while those from before the link can close
            // again after it, as in "*see [this](address) now*".
            kill(floor);
            floor = 0;
            continue;
        }
        if (token.kind != Token::Kind::delimiter || (!token.canOpen && !token.canClose))
            continue;
        // Slots 0 to 2 hold "*" runs of length 1 to 3, and 3 to 5 hold "_" runs: "__" goes to 3 +
        // 2 - 1 = 4.
        auto& stack = stacks[std::size_t((token.mark == u'*' ? 0 : 3) + token.length - 1)];
        // Closing is tried first; a run that could do both becomes an opener only when no opener
        // is waiting for it.
        if (token.canClose) {
            while (!stack.empty() && tokens[std::size_t(stack.back())].dead)
                stack.pop_back();
            if (!stack.empty() && stack.back() >= floor) {
                const int opener = stack.back();
                stack.pop_back();
                // In "*a **b* c**" the second "*" closes the first and kills the "**" between
                // them. The last "**" then finds no partner, so the result is emphasised "a **b"
                // followed by plain " c**".
                kill(opener + 1);
                order.pop_back(); // the opener itself, now the latest
                tokens[std::size_t(opener)].opens = token.length;
                token.closes = token.length;
                continue;
            }
        }
        if (token.canOpen) {
            order.push_back(t);
            stack.push_back(t);
        }
    }
}

} // namespace

std::vector<MarkdownRun> parse(const QString& text)
{
    Scanner scanner(text);
    scanner.scan(0, int(text.size()));
    std::vector<Token>& tokens = scanner.tokens;
    pair(tokens);

    std::vector<MarkdownRun> runs;
    // Depths rather than flags, because "*" and "_" can nest: in "*a _b_ c*" the inner pair takes
    // the depth to 2 and back to 1, so " c" stays emphasised.
    int emphasis = 0;
    int strong = 0;
    QString link;
    const auto add = [&](const QString& piece, bool code) {
        if (piece.isEmpty())
            return;
        MarkdownRun run{piece, emphasis > 0, strong > 0, code, link};
        if (!runs.empty()) {
            MarkdownRun& last = runs.back();
            // Pieces of equal style join into one run: "a * b" arrives as three tokens and leaves
            // as a single run.
            if (last.emphasis == run.emphasis && last.strong == run.strong && last.code == run.code
                && last.link == run.link) {
                last.text += piece;
                return;
            }
        }
        runs.push_back(std::move(run));
    };
    const auto apply = [&](int length, int sign) {
        // Length 1 is emphasis, 2 is strong and 3 is both, so "***" changes both depths.
        if (length != 2)
            emphasis += sign;
        if (length >= 2)
            strong += sign;
    };
    for (const Token& token : tokens) {
        switch (token.kind) {
        case Token::Kind::text:
            add(token.text, false);
            break;
        case Token::Kind::code:
            add(token.text, true);
            break;
        case Token::Kind::delimiter:
            if (token.closes)
                apply(token.closes, -1);
            else if (token.opens)
                apply(token.opens, 1);
            else
                add(token.text, false);
            break;
        case Token::Kind::linkStart:
            link = token.text;
            break;
        case Token::Kind::linkEnd:
            link.clear();
            break;
        }
    }
    return runs;
}

QString html(
    const std::vector<MarkdownRun>& runs, const QString& linkColor, const QString& codeFamily, double lineSpacing)
{
    // pre-wrap keeps the answer's own spaces and line breaks, which HTML would otherwise collapse.
    // The spacing is a distance added between lines, so 0 leaves them at their natural height.
    QString out = QStringLiteral("<div style=\"white-space:pre-wrap; -qt-line-height-type:line-distance; "
                                 "line-height:%1px\">")
                      .arg(lineSpacing);
    for (const MarkdownRun& run : runs) {
        // Escaped before any tag is added, so a "<" or "&" in the answer is shown and not read as
        // HTML.
        QString piece = run.text.toHtmlEscaped();
        if (run.code)
            piece = QStringLiteral("<span style=\"font-family:'%1'\">").arg(codeFamily.toHtmlEscaped()) + piece
                + QStringLiteral("</span>");
        if (run.emphasis)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.strong)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        // The link is the outermost tag, around bold, italic and code. Both values go through one
        // arg() call, so a percent sign and digit in the address are not taken for a placeholder.
        if (!run.link.isEmpty())
            piece = QStringLiteral("<a style=\"color:%1\" href=\"%2\">").arg(linkColor, run.link.toHtmlEscaped())
                + piece + QStringLiteral("</a>");
        out += piece;
    }
    out += QStringLiteral("</div>");
    return out;
}

} // namespace AssistantMarkdown

} // namespace vesk
