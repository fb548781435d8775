#include "shared/Json.h"

#include <QRegularExpression>

#include <charconv>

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

std::optional<QByteArray> fromStrictBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+'
            || c == '/';
        if (c == '=') {
            ++padding;
            continue;
        }
        if (!alphabet || padding > 0)
            return std::nullopt;
    }
    if (padding > 2)
        return std::nullopt;
    const auto result = QByteArray::fromBase64Encoding(
        QByteArray(text.data(), static_cast<qsizetype>(text.size())), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

std::optional<QUuid> uuidFromText(std::string_view text)
{
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!form.match(s).hasMatch())
        return std::nullopt;
    return QUuid::fromString(s);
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

std::optional<Point> pointFromText(std::string_view text)
{
    static const QRegularExpression form(QStringLiteral(
        R"(^\{\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*,\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*\}$)"));
    const auto match = form.match(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    if (!match.hasMatch())
        return std::nullopt;
    const double x = match.captured(1).toDouble();
    const double y = match.captured(2).toDouble();
    if (!std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return Point{x, y};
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

QByteArray writePretty(const Value& value)
{
    // nlohmann::json keeps its objects in a sorted map, so converting sorts every level.
    const nlohmann::json sorted = nlohmann::json::parse(value.dump());
    const std::string text = sorted.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace vesk::json
