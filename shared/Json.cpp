/*
 * Reads and writes JSON, and the text forms of bytes, identifiers and points that go with it.
 * parse runs a recursive-descent Reader once over the input and answers malformed text with an
 * empty optional. The Codec decoders and enumCaseOf then work on the finished Value and report a
 * wrong shape by throwing DecodeError through fail. On the way out, finite stops numbers JSON
 * cannot express, writeCompact keeps the members in the order they have, and writePretty sorts
 * them. The Base64, UUID and escape readers look characters up in tables whose high bit marks a
 * character outside the alphabet.
 */
#include "shared/Json.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <locale.h>

namespace vesk::json {

void fail(const std::string& why)
{
    throw DecodeError(why);
}

QString text(const std::string& utf8)
{
    // Stateless makes a sequence cut off at the end an error at once instead of holding it for a
    // next call, and ConvertInitialBom keeps a leading U+FEFF as part of the text.
    QStringDecoder decoder(
        QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(utf8.data(), qsizetype(utf8.size())));
}

double finite(double number)
{
    // JSON has no form for these numbers, and the library's dump would write them as null without
    // an error.
    if (!std::isfinite(number))
        throw VeskError(QStringLiteral("A number that is not finite cannot be encoded."));
    return number;
}

namespace {

// Real digit values stay below 0x80, so several lookups can be joined with | and one test of the
// top bit finds a bad one among them.
constexpr std::uint8_t invalid = 0xFF;

// Each byte's value in the standard Base64 alphabet; everything else, padding included, is invalid.
constexpr std::array<std::uint8_t, 256> base64Values = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(invalid);
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::uint8_t i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(alphabet[i])] = i;
    return values;
}();

// Upper and lower case letters share a value: 'a' and 'A' both give 10.
constexpr std::array<std::uint8_t, 256> hexValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(invalid);
    for (std::uint8_t i = 0; i < 10; ++i)
        values['0' + i] = i;
    for (std::uint8_t i = 0; i < 6; ++i)
        values['a' + i] = values['A' + i] = static_cast<std::uint8_t>(10 + i);
    return values;
}();

} // namespace

std::optional<QByteArray> fromStrictBase64(std::string_view text)
{
    // Whole groups of four; padding only in the last group, one or two characters, at its end.
    if (text.size() % 4 != 0)
        return std::nullopt;
    // No text is a successful decode to no bytes, which callers can tell from the absent result
    // for bad text.
    if (text.empty())
        return QByteArray();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // A third '=' is not counted here; it is looked up as a digit below and refused there.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    // The exact length, so "TQ==" gets 4 / 4 * 3 - 2 = 1 byte. The buffer may start uninitialized
    // because each path that returns it has written every byte.
    QByteArray bytes(static_cast<qsizetype>(text.size() / 4 * 3 - padding), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const std::size_t whole = padding ? text.size() - 4 : text.size();
    for (std::size_t i = 0; i < whole; i += 4, out += 3) {
        const unsigned a = base64Values[in[i]], b = base64Values[in[i + 1]], c = base64Values[in[i + 2]],
                       d = base64Values[in[i + 3]];
        if ((a | b | c | d) & 0x80)
            return std::nullopt;
        // Four 6-bit values make 24 bits, which are three bytes: "TWFu" gives 19, 22, 5 and 46,
        // together 0x4D616E, the text "Man".
        const unsigned group = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
    }
    if (padding) {
        const unsigned char* last = in + whole;
        const unsigned a = base64Values[last[0]], b = base64Values[last[1]];
        // With two padding characters the third is itself '=', which the table calls invalid, so
        // it counts as zero instead of being looked up.
        const unsigned c = padding == 1 ? base64Values[last[2]] : 0;
        if ((a | b | c) & 0x80)
            return std::nullopt;
        const unsigned group = a << 18 | b << 12 | c << 6;
        out[0] = static_cast<unsigned char>(group >> 16);
        if (padding == 1)
            out[1] = static_cast<unsigned char>(group >> 8);
    }
    return bytes;
}

std::optional<QUuid> uuidFromText(std::string_view text)
{
    // 8-4-4-4-12 hexadecimal digits, in either case.
    if (text.size() != 36)
        return std::nullopt;
    std::uint8_t bytes[16];
    std::size_t at = 0;
    // Two digits make a byte, and a hyphen is due whenever a group is complete: 8, then 9 + 4 =
    // 13, 14 + 4 = 18 and 19 + 4 = 23. The last twelve digits run from 24 to 35, so the length
    // check above keeps text[at + 1] in range.
    for (std::size_t n = 0; n < 16; ++n) {
        if (at == 8 || at == 13 || at == 18 || at == 23) {
            if (text[at] != '-')
                return std::nullopt;
            ++at;
        }
        const std::uint8_t high = hexValues[static_cast<unsigned char>(text[at])];
        const std::uint8_t low = hexValues[static_cast<unsigned char>(text[at + 1])];
        if ((high | low) & 0x80)
            return std::nullopt;
        bytes[n] = static_cast<std::uint8_t>(high << 4 | low);
        at += 2;
    }
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(bytes), 16));
}

// Gives the 36-character form without braces that uuidFromText reads back.
std::string uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

namespace {

// The shortest text that reads back as the same number, so "{12.5, 30}" reads as people write it.
std::string shortest(double d)
{
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so the buffer cannot run out and the error code need not be looked at.
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
    return std::string(buffer, end);
}

double pairNumber(const Value& v)
{
    // Whole numbers pass as well: the parser stores 12 as an integer, and get converts it.
    if (!v.is_number())
        fail("expected a number");
    return v.get<double>();
}

} // namespace

std::string pointText(Point point)
{
    std::string text;
    text.reserve(64);
    // finite throws before any text is returned, so a point that pointFromText could not read back
    // is never written.
    text.append("{").append(shortest(finite(point.x))).append(", ").append(shortest(finite(point.y))).append("}");
    return text;
}

namespace {

// Wider than the four space characters of JSON itself, which Reader::skipSpace handles: form feed
// and vertical tab count here too.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A cursor over borrowed text. take and digits leave it in place when nothing matches, but a
// failed number() may leave it part of the way in, so the caller has to give up then.
struct TextReader {
    std::string_view text;
    std::size_t at = 0;

    void skipSpace()
    {
        while (at < text.size() && isSpace(text[at]))
            ++at;
    }
    bool take(char c)
    {
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    std::size_t digits()
    {
        const std::size_t start = at;
        while (at < text.size() && isDigit(text[at]))
            ++at;
        return at - start;
    }
    // A decimal number with an optional sign, fraction and exponent ("-12", "1.", ".5", "2e3").
    std::optional<double> number()
    {
        // std::from_chars accepts a minus but no plus, so the range handed to it starts after a
        // plus. A minus is not tried after one, which makes "+-5" fail.
        const bool plus = take('+');
        const std::size_t start = at;
        if (!plus)
            take('-');
        const std::size_t whole = digits();
        const std::size_t fraction = take('.') ? digits() : 0;
        // Digits on one side of the point are enough, but a lone sign or point is not a number.
        if (whole == 0 && fraction == 0)
            return std::nullopt;
        if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
            ++at;
            if (!take('+'))
                take('-');
            if (digits() == 0)
                return std::nullopt;
        }
        double value = 0;
        // The conversion must use up exactly what was scanned. Both "1e999" and "1e-999" are out
        // of range and refused, while Reader::readNumber still accepts the second.
        const auto [end, error] = std::from_chars(text.data() + start, text.data() + at, value);
        if (error != std::errc() || end != text.data() + at || !std::isfinite(value))
            return std::nullopt;
        return value;
    }
};

} // namespace

std::optional<Point> pointFromText(std::string_view text)
{
    // Spaces may surround either number inside the braces, but nothing may stand before the
    // opening brace or after the closing one.
    TextReader reader{text};
    if (!reader.take('{'))
        return std::nullopt;
    reader.skipSpace();
    const auto x = reader.number();
    reader.skipSpace();
    if (!x || !reader.take(','))
        return std::nullopt;
    reader.skipSpace();
    const auto y = reader.number();
    reader.skipSpace();
    if (!y || !reader.take('}') || reader.at != text.size())
        return std::nullopt;
    return Point{*x, *y};
}

Point Codec<Point>::decode(const Value& v)
{
    if (!v.is_array() || v.size() != 2)
        fail("expected [x, y]");
    return Point{pairNumber(v[0]), pairNumber(v[1])};
}

Size Codec<Size>::decode(const Value& v)
{
    if (!v.is_array() || v.size() != 2)
        fail("expected [width, height]");
    return Size{pairNumber(v[0]), pairNumber(v[1])};
}

Rect Codec<Rect>::decode(const Value& v)
{
    // Follows the nesting of Rect itself: the point first, then the size. Neither decoder checks
    // signs, and Rect's accessors cope with a negative size.
    if (!v.is_array() || v.size() != 2)
        fail("expected [[x, y], [width, height]]");
    return Rect{Codec<Point>::decode(v[0]), Codec<Size>::decode(v[1])};
}

// Wraps the payload in an object whose only key is the case name, the shape enumCaseOf takes apart
// again.
Value enumCase(std::string_view name, Object payload)
{
    Object out = Object::object();
    out[std::string(name)] = std::move(payload);
    return out;
}

std::pair<std::string, Object> enumCaseOf(const Value& value)
{
    // With more than one member it would be unclear which key names the case.
    if (!value.is_object() || value.size() != 1)
        fail("expected one enumeration case");
    const auto it = value.begin();
    if (!it->is_object())
        fail("expected an enumeration payload");
    // Key and payload are copied, so the result does not depend on value staying alive.
    return {it.key(), *it};
}

namespace {

// A reader of standard JSON (RFC 8259) that builds the same values nlohmann::json's parser does:
// non-negative integers unsigned, negative ones signed, integers too large for 64 bits and every
// number with a fraction or exponent as doubles, the last of duplicate keys winning at the first's
// place, text checked to be UTF-8, numbers too large for a double refused, and a leading
// byte-order mark skipped. It counts depth as it descends, and finds the end of plain text a word
// at a time, so a long Base64 field costs one copy rather than a step per character.
class Reader {
public:
    // A NUL byte ends the input, as it does for nlohmann::json: text after it is never read.
    Reader(const char* begin, const char* end)
        : m_at(begin), m_end(static_cast<const char*>(std::memchr(begin, 0, static_cast<std::size_t>(end - begin))))
    {
        if (!m_end)
            m_end = end;
    }

    std::optional<Value> document()
    {
        if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
            m_at += 3;
        Value value;
        if (!readValue(value, 0))
            return std::nullopt;
        skipSpace();
        // After the value only spaces may remain, so "1 2" is refused as a whole.
        if (m_at != m_end)
            return std::nullopt;
        return value;
    }

private:
    const char* m_at;
    const char* m_end;

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    // Moves on only after a full match, and the length test keeps memcmp inside the input. What
    // follows the word is left to the caller: in "truex" the x stands where a comma, a closing
    // bracket or the end is due.
    bool literal(std::string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_at) < word.size() || std::memcmp(m_at, word.data(), word.size()) != 0)
            return false;
        m_at += word.size();
        return true;
    }

    // Dispatches on the first character and leaves m_at just past the value. After a false return
    // out may hold a half-built value, which is dropped because each caller fails as well.
    bool readValue(Value& out, int depth)
    {
        skipSpace();
        if (m_at == m_end)
            return false;
        switch (*m_at) {
        case '{':
            return readObject(out, depth + 1);
        case '[':
            return readArray(out, depth + 1);
        case '"': {
            std::string text;
            if (!readString(text))
                return false;
            out = std::move(text);
            return true;
        }
        case 't':
            out = true;
            return literal("true");
        case 'f':
            out = false;
            return literal("false");
        case 'n':
            out = nullptr;
            return literal("null");
        default:
            return readNumber(out);
        }
    }

    bool readObject(Value& out, int depth)
    {
        // depth is 1 for an outermost container and grows by one for each container inside
        // another. The limit bounds the recursion, so deeply nested input fails to parse instead
        // of exhausting the stack.
        if (depth > maxDepth)
            return false;
        ++m_at;
        out = Value::object();
        // Refers to storage inside out, so out must not be assigned again while members are being
        // added.
        auto& members = out.get_ref<Value::object_t&>();
        skipSpace();
        if (m_at != m_end && *m_at == '}') {
            ++m_at;
            return true;
        }
        for (;;) {
            skipSpace();
            // Also reached after a comma, which is why a trailing comma as in {"a":1,} is refused.
            if (m_at == m_end || *m_at != '"')
                return false;
            std::string key;
            if (!readString(key))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != ':')
                return false;
            ++m_at;
            Value element;
            if (!readValue(element, depth))
                return false;
            // emplace_back does not look for an equal key, so the search comes first:
            // {"a":1,"b":2,"a":3} becomes a = 3, b = 2. The cost grows with the number of members
            // already read.
            const auto same =
                std::find_if(members.begin(), members.end(), [&](const auto& member) { return member.first == key; });
            if (same != members.end())
                same->second = std::move(element);
            else
                members.emplace_back(std::move(key), std::move(element));
            skipSpace();
            if (m_at == m_end)
                return false;
            if (*m_at == '}') {
                ++m_at;
                return true;
            }
            if (*m_at++ != ',')
                return false;
        }
    }

    bool readArray(Value& out, int depth)
    {
        if (depth > maxDepth)
            return false;
        ++m_at;
        out = Value::array();
        auto& elements = out.get_ref<Value::array_t&>();
        skipSpace();
        if (m_at != m_end && *m_at == ']') {
            ++m_at;
            return true;
        }
        for (;;) {
            // A comma must lead to another value: in "[1,]" readValue meets the bracket and fails.
            Value element;
            if (!readValue(element, depth))
                return false;
            elements.push_back(std::move(element));
            skipSpace();
            if (m_at == m_end)
                return false;
            if (*m_at == ']') {
                ++m_at;
                return true;
            }
            if (*m_at++ != ',')
                return false;
        }
    }

    // The first byte in [from, to) that plain text cannot hold as it stands: a backslash, a control
    // character or the start of a multi-byte sequence.
    static const char* firstSpecial(const char* from, const char* to)
    {
        constexpr std::uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
        while (to - from >= 8) {
            std::uint64_t word;
            // Copied rather than read through a cast pointer, since from need not be aligned.
            std::memcpy(&word, from, 8);
            // Turns each byte that is a backslash into zero, so that it can be found by a test for
            // zero bytes.
            const std::uint64_t backslash = word ^ (ones * '\\');
            // Sets the top bit of a byte that is 0x80 or more, below 0x20 or a backslash. For a
            // line feed, 0x0A - 0x20 wraps to 0xEA and sets it; for 'A', 0x41 - 0x20 = 0x21 does
            // not. A borrow can mark a neighbour wrongly, but only beside a byte that truly
            // matches, so the answer for the whole word holds.
            const std::uint64_t found =
                (word | ((word - ones * 0x20) & ~word) | ((backslash - ones) & ~backslash)) & highs;
            if (found)
                break;
            from += 8;
        }
        // Finds the exact byte within the word that stopped the loop above, and covers the last
        // seven bytes or fewer.
        for (; from != to; ++from) {
            const auto c = static_cast<unsigned char>(*from);
            if (c < 0x20 || c == '\\' || c >= 0x80)
                return from;
        }
        return to;
    }

    bool readString(std::string& out)
    {
        // Being behind m_at, it makes the first pass search for the closing quote.
        const char* quote = m_at++; // the opening one, already behind
        for (;;) {
            // Searched again only once an escape took the quote found, so escapes cost no rescans.
            if (quote < m_at) {
                quote = static_cast<const char*>(std::memchr(m_at, '"', static_cast<std::size_t>(m_end - m_at)));
                if (!quote)
                    return false;
            }
            // The quote found may be an escaped one. In "a\"b" the scan stops at the backslash,
            // readEscape steps past that quote, and the next pass searches for another.
            const char* special = firstSpecial(m_at, quote);
            out.append(m_at, special);
            m_at = special;
            if (special == quote) {
                ++m_at;
                return true;
            }
            const auto c = static_cast<unsigned char>(*m_at);
            // JSON allows control characters in strings only as escapes.
            if (c < 0x20)
                return false;
            if (c == '\\' ? !readEscape(out) : !readSequence(out))
                return false;
        }
    }

    // Takes exactly four digits. After a failure m_at may stand among them, which does no harm
    // because the whole parse then fails.
    bool hex4(std::uint32_t& code)
    {
        if (m_end - m_at < 4)
            return false;
        code = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t digit = hexValues[static_cast<unsigned char>(*m_at++)];
            if (digit & 0x80)
                return false;
            code = code << 4 | digit;
        }
        return true;
    }

    bool readEscape(std::string& out)
    {
        ++m_at;
        if (m_at == m_end)
            return false;
        switch (*m_at++) {
        case '"':
            out += '"';
            return true;
        case '\\':
            out += '\\';
            return true;
        case '/':
            out += '/';
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        std::uint32_t code = 0;
        // A low surrogate has no meaning without a high one before it.
        if (!hex4(code) || (code >= 0xDC00 && code <= 0xDFFF))
            return false;
        if (code >= 0xD800 && code <= 0xDBFF) {
            std::uint32_t low = 0;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        }
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
        return true;
    }

    // One well-formed UTF-8 sequence of two to four bytes: no overlong forms, surrogates or code
    // points past U+10FFFF.
    bool readSequence(std::string& out)
    {
        const auto* at = reinterpret_cast<const unsigned char*>(m_at);
        const auto left = m_end - m_at;
        const unsigned lead = at[0];
        int length = 0;
        // These bounds apply to the second byte alone, where the forbidden forms show; later bytes
        // take the full range 0x80 to 0xBF.
        unsigned low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // After 0xE0 a second byte under 0xA0 would be overlong, and after 0xED one over 0x9F
            // would be a surrogate.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // After 0xF0 a second byte under 0x90 would be overlong, and after 0xF4 one over 0x8F
            // would pass U+10FFFF.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // The length comes first, so the bytes looked at here and below lie before m_end.
        if (left < length || at[1] < low || at[1] > high)
            return false;
        for (int i = 2; i < length; ++i)
            if (at[i] < 0x80 || at[i] > 0xBF)
                return false;
        out.append(m_at, static_cast<std::size_t>(length));
        m_at += length;
        return true;
    }

    std::size_t digits()
    {
        const char* start = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        return static_cast<std::size_t>(m_at - start);
    }

    bool readNumber(Value& out)
    {
        const char* start = m_at;
        const bool negative = m_at != m_end && *m_at == '-';
        if (negative)
            ++m_at;
        if (m_at == m_end)
            return false;
        // Nothing more is taken after a leading zero, so in "012" the 1 is left over and the
        // caller refuses it.
        if (*m_at == '0')
            ++m_at;
        else if (digits() == 0)
            return false;
        bool integral = true;
        if (m_at != m_end && *m_at == '.') {
            ++m_at;
            integral = false;
            if (digits() == 0)
                return false;
        }
        if (m_at != m_end && (*m_at == 'e' || *m_at == 'E')) {
            ++m_at;
            integral = false;
            if (m_at != m_end && (*m_at == '+' || *m_at == '-'))
                ++m_at;
            if (digits() == 0)
                return false;
        }
        // An integer that does not fit falls through to the double below: 18446744073709551615
        // stays exact, and one more becomes a double. "-0" is stored as the integer 0.
        if (integral) {
            if (negative) {
                std::int64_t n = 0;
                if (std::from_chars(start, m_at, n).ec == std::errc()) {
                    out = n;
                    return true;
                }
            } else {
                std::uint64_t n = 0;
                if (std::from_chars(start, m_at, n).ec == std::errc()) {
                    out = n;
                    return true;
                }
            }
        }
        double d = 0;
        if (std::from_chars(start, m_at, d).ec != std::errc()) {
            // Out of range: too small reads as strtod reads it (zero or the nearest subnormal),
            // too large is refused.
            static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t{});
            // strtod_l needs a terminated string, and the "C" locale keeps the point as decimal
            // separator whatever locale the process has set.
            const std::string token(start, m_at);
            d = strtod_l(token.c_str(), nullptr, c);
            if (!std::isfinite(d))
                return false;
        }
        out = d;
        return true;
    }
};

} // namespace

// Empty input, or spaces alone, holds no value and reads as absent.
std::optional<Value> parse(const QByteArray& bytes)
{
    return Reader(bytes.constData(), bytes.constData() + bytes.size()).document();
}

QByteArray writeCompact(const Value& value)
{
    // An indent of -1 puts everything on one line, and text beyond ASCII stays as UTF-8. The
    // strict handler makes dump throw the library's own type_error for a string that is not valid
    // UTF-8.
    const std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

namespace {

// nlohmann::json keeps its objects in a sorted map, so a copy into it sorts every level.
nlohmann::json sortedCopy(const Value& value)
{
    switch (value.type()) {
    case Value::value_t::object: {
        nlohmann::json out = nlohmann::json::object();
        // emplace leaves an existing key alone, so the first of two equal keys would stay; values
        // from parse have none.
        for (const auto& [key, element] : value.items())
            out.emplace(key, sortedCopy(element));
        return out;
    }
    case Value::value_t::array: {
        nlohmann::json out = nlohmann::json::array();
        out.get_ref<nlohmann::json::array_t&>().reserve(value.size());
        for (const auto& element : value)
            out.push_back(sortedCopy(element));
        return out;
    }
    case Value::value_t::boolean:
        return value.get<bool>();
    // Signed and unsigned are copied apart, so numbers above the signed 64-bit maximum keep their
    // value.
    case Value::value_t::number_integer:
        return value.get<std::int64_t>();
    case Value::value_t::number_unsigned:
        return value.get<std::uint64_t>();
    case Value::value_t::number_float:
        return value.get<double>();
    case Value::value_t::string:
        return value.get_ref<const std::string&>();
    case Value::value_t::binary:
        return nlohmann::json::binary(value.get_binary());
    case Value::value_t::null:
    case Value::value_t::discarded:
        break;
    }
    return nullptr;
}

} // namespace

QByteArray writePretty(const Value& value)
{
    // With the keys sorted, the order in which members were added does not change the text.
    const nlohmann::json sorted = sortedCopy(value);
    const std::string text = sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vesk::json
