#include "shared/Json.h"

#include <array>
#include <charconv>
#include <cstdint>

namespace vesk::json {

void fail(const std::string& why)
{
    throw DecodeError(why);
}

double finite(double number)
{
    if (!std::isfinite(number))
        throw VeskError(QStringLiteral("A number that is not finite cannot be encoded."));
    return number;
}

namespace {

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
    if (text.empty())
        return QByteArray();
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    QByteArray bytes(static_cast<qsizetype>(text.size() / 4 * 3 - padding), Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(bytes.data());
    const std::size_t whole = padding ? text.size() - 4 : text.size();
    for (std::size_t i = 0; i < whole; i += 4, out += 3) {
        const unsigned a = base64Values[in[i]], b = base64Values[in[i + 1]], c = base64Values[in[i + 2]],
                       d = base64Values[in[i + 3]];
        if ((a | b | c | d) & 0x80)
            return std::nullopt;
        const unsigned group = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<unsigned char>(group >> 16);
        out[1] = static_cast<unsigned char>(group >> 8);
        out[2] = static_cast<unsigned char>(group);
    }
    if (padding) {
        const unsigned char* last = in + whole;
        const unsigned a = base64Values[last[0]], b = base64Values[last[1]];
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

std::string uuidText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

namespace {

// The shortest text that reads back as the same number, so "{12.5, 30}" reads as people write it.
std::string shortest(double d)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
    return std::string(buffer, end);
}

double pairNumber(const Value& v)
{
    if (!v.is_number())
        fail("expected a number");
    return v.get<double>();
}

} // namespace

std::string pointText(Point point)
{
    std::string text;
    text.reserve(64);
    text.append("{").append(shortest(finite(point.x))).append(", ").append(shortest(finite(point.y))).append("}");
    return text;
}

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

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
        const bool plus = take('+');
        const std::size_t start = at;
        if (!plus)
            take('-');
        const std::size_t whole = digits();
        const std::size_t fraction = take('.') ? digits() : 0;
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
        const auto [end, error] = std::from_chars(text.data() + start, text.data() + at, value);
        if (error != std::errc() || end != text.data() + at || !std::isfinite(value))
            return std::nullopt;
        return value;
    }
};

} // namespace

std::optional<Point> pointFromText(std::string_view text)
{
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
    if (!v.is_array() || v.size() != 2)
        fail("expected [[x, y], [width, height]]");
    return Rect{Codec<Point>::decode(v[0]), Codec<Size>::decode(v[1])};
}

Value enumCase(std::string_view name, Object payload)
{
    Object out = Object::object();
    out[std::string(name)] = std::move(payload);
    return out;
}

std::pair<std::string, Object> enumCaseOf(const Value& value)
{
    if (!value.is_object() || value.size() != 1)
        fail("expected one enumeration case");
    const auto it = value.begin();
    if (!it->is_object())
        fail("expected an enumeration payload");
    return {it.key(), *it};
}

namespace {

// One pass over the text counting open arrays and objects outside strings.
bool withinDepth(const QByteArray& bytes)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"')
            inString = true;
        else if ((c == '[' || c == '{') && ++depth > maxDepth)
            return false;
        else if (c == ']' || c == '}')
            --depth;
    }
    return true;
}

} // namespace

std::optional<Value> parse(const QByteArray& bytes)
{
    if (!withinDepth(bytes))
        return std::nullopt;
    Value value = Value::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

QByteArray writeCompact(const Value& value)
{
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
    const nlohmann::json sorted = sortedCopy(value);
    const std::string text = sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vesk::json
