#pragma once

// The one codec of the records that the three programs exchange. Decoding is strict and whole or
// nothing; encoding refuses numbers that are not finite.

#include "shared/Date.h"
#include "shared/Geometry.h"
#include "shared/VeskError.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <cmath>
#include <concepts>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vesk::json {

using Value = nlohmann::ordered_json;
using Object = Value; // always holds a JSON object where this name is used

// Thrown inside decoding; `vesk::decode` turns it into an absent result.
struct DecodeError : std::exception {
    explicit DecodeError(std::string why) : reason(std::move(why)) {}
    const char* what() const noexcept override { return reason.c_str(); }
    std::string reason;
};

[[noreturn]] void fail(const std::string& why);
// Stored UTF-8 as text, a leading byte-order mark kept (QString::fromUtf8 drops it, so a text
// that began with one would change on every read).
QString text(const std::string& utf8);
double finite(double number); // throws VeskError for NaN and infinities

// Binary data, written as strict Base64 text.
struct Data {
    QByteArray bytes;
    bool operator==(const Data&) const = default;
};

// A point written as the platform's point text "{x, y}".
struct PointText {
    Point point;
    bool operator==(const PointText&) const = default;
};

std::optional<QByteArray> fromStrictBase64(std::string_view text);
std::optional<QUuid> uuidFromText(std::string_view text);
std::string uuidText(const QUuid& id); // upper case, without braces
std::string pointText(Point point);
std::optional<Point> pointFromText(std::string_view text);

// Enumerations with raw values declare `constexpr auto vesk_raw_names(E)` returning an array of
// {E, const char*} pairs; the raw value is the case name.
template <typename E>
concept RawEnum = std::is_enum_v<E> && requires(E e)
{
    vesk_raw_names(e);
};

// Records declare `void toJson(json::Object&) const` and `static T fromJson(const json::Object&)`.
template <typename T>
concept Record = requires(const T& t, Object& o, const Object& co)
{
    t.toJson(o);
    {
        T::fromJson(co)
        } -> std::same_as<T>;
};

template <typename T>
struct Codec;

template <typename T>
Value encodeValue(const T& value)
{
    return Codec<T>::encode(value);
}

template <typename T>
T decodeValue(const Value& value)
{
    return Codec<T>::decode(value);
}

// Strict accessors. A required key that is missing or null fails; an optional one reads as absent.
template <typename T>
T req(const Object& obj, std::string_view key)
{
    if (!obj.is_object())
        fail("not an object");
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        fail("missing key " + std::string(key));
    return Codec<T>::decode(*it);
}

template <typename T>
std::optional<T> opt(const Object& obj, std::string_view key)
{
    if (!obj.is_object())
        fail("not an object");
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    return Codec<T>::decode(*it);
}

template <typename T>
void put(Object& obj, std::string_view key, const T& value)
{
    obj[std::string(key)] = Codec<T>::encode(value);
}

// Absent optional fields are left out, never written as null.
template <typename T>
void put(Object& obj, std::string_view key, const std::optional<T>& value)
{
    if (value)
        obj[std::string(key)] = Codec<T>::encode(*value);
}

// Enumerations with a payload: {"caseName": {payload}}; a case without payload has an empty object.
Value enumCase(std::string_view name, Object payload = Object::object());
std::pair<std::string, Object> enumCaseOf(const Value& value);

template <typename E>
requires RawEnum<E> std::string_view rawValue(E e)
{
    for (const auto& [value, name] : vesk_raw_names(E{}))
        if (value == e)
            return name;
    return {};
}

template <typename E>
requires RawEnum<E> std::optional<E> fromRaw(std::string_view text)
{
    for (const auto& [value, name] : vesk_raw_names(E{}))
        if (text == name)
            return value;
    return std::nullopt;
}

template <typename E>
requires RawEnum<E> QString rawText(E e)
{
    return QString::fromUtf8(rawValue(e).data(), static_cast<qsizetype>(rawValue(e).size()));
}

template <typename E>
requires RawEnum<E> std::optional<E> fromRawText(const QString& text)
{
    return fromRaw<E>(text.toStdString());
}

// ---- scalar codecs ------------------------------------------------------------------------------

template <>
struct Codec<bool> {
    static Value encode(bool b) { return b; }
    static bool decode(const Value& v)
    {
        if (!v.is_boolean())
            fail("expected a Boolean");
        return v.get<bool>();
    }
};

// Integers only from integral numbers that fit the type.
template <std::integral I>
requires(!std::same_as<I, bool>) struct Codec<I> {
    static Value encode(I i) { return i; }
    static I decode(const Value& v)
    {
        if (v.is_number_unsigned()) {
            const auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<I>::max()))
                fail("integer out of range");
            return static_cast<I>(u);
        }
        if (v.is_number_integer()) {
            const auto s = v.get<std::int64_t>();
            if (!std::in_range<I>(s))
                fail("integer out of range");
            return static_cast<I>(s);
        }
        if (v.is_number_float()) {
            const double d = v.get<double>();
            if (!std::isfinite(d) || std::trunc(d) != d)
                fail("expected an integral number");
            // The bounds are exact powers of two, so these comparisons are exact.
            if (d < static_cast<double>(std::numeric_limits<I>::min())
                || d >= std::ldexp(1.0, std::numeric_limits<I>::digits))
                fail("integer out of range");
            return static_cast<I>(d);
        }
        fail("expected an integer");
    }
};

template <std::floating_point F>
struct Codec<F> {
    static Value encode(F f) { return finite(static_cast<double>(f)); }
    static F decode(const Value& v)
    {
        if (!v.is_number())
            fail("expected a number");
        const double d = v.get<double>();
        if (!std::isfinite(d))
            fail("number out of range");
        return static_cast<F>(d);
    }
};

template <>
struct Codec<QString> {
    static Value encode(const QString& s) { return s.toStdString(); }
    static QString decode(const Value& v)
    {
        if (!v.is_string())
            fail("expected text");
        return text(v.get_ref<const std::string&>());
    }
};

template <>
struct Codec<Date> {
    static Value encode(Date d) { return finite(d.secondsSinceReference); }
    static Date decode(const Value& v) { return Date::fromReference(Codec<double>::decode(v)); }
};

template <>
struct Codec<Data> {
    static Value encode(const Data& d) { return d.bytes.toBase64().toStdString(); }
    static Data decode(const Value& v)
    {
        if (!v.is_string())
            fail("expected Base64 text");
        auto bytes = fromStrictBase64(v.get_ref<const std::string&>());
        if (!bytes)
            fail("malformed Base64");
        return Data{*bytes};
    }
};

template <>
struct Codec<QUuid> {
    static Value encode(const QUuid& id) { return uuidText(id); }
    static QUuid decode(const Value& v)
    {
        if (!v.is_string())
            fail("expected a UUID");
        auto id = uuidFromText(v.get_ref<const std::string&>());
        if (!id)
            fail("malformed UUID");
        return *id;
    }
};

template <>
struct Codec<Point> {
    static Value encode(Point p) { return Value::array({finite(p.x), finite(p.y)}); }
    static Point decode(const Value& v);
};

template <>
struct Codec<Size> {
    static Value encode(Size s) { return Value::array({finite(s.width), finite(s.height)}); }
    static Size decode(const Value& v);
};

// Rects as [[x, y], [width, height]].
template <>
struct Codec<Rect> {
    static Value encode(const Rect& r)
    {
        return Value::array({Codec<Point>::encode(r.origin), Codec<Size>::encode(r.size)});
    }
    static Rect decode(const Value& v);
};

template <>
struct Codec<PointText> {
    static Value encode(const PointText& p) { return pointText(p.point); }
    static PointText decode(const Value& v)
    {
        if (!v.is_string())
            fail("expected point text");
        auto p = pointFromText(v.get_ref<const std::string&>());
        if (!p)
            fail("malformed point text");
        return PointText{*p};
    }
};

template <>
struct Codec<QStringList> {
    static Value encode(const QStringList& list)
    {
        Value out = Value::array();
        for (const auto& s : list)
            out.push_back(Codec<QString>::encode(s));
        return out;
    }
    static QStringList decode(const Value& v)
    {
        if (!v.is_array())
            fail("expected an array");
        QStringList out;
        for (const auto& e : v)
            out.push_back(Codec<QString>::decode(e));
        return out;
    }
};

template <typename E>
requires RawEnum<E>
struct Codec<E> {
    static Value encode(E e) { return std::string(rawValue(e)); }
    static E decode(const Value& v)
    {
        if (!v.is_string())
            fail("expected a raw value");
        auto e = fromRaw<E>(v.get_ref<const std::string&>());
        if (!e)
            fail("unknown raw value");
        return *e;
    }
};

template <typename T>
requires Record<T>
struct Codec<T> {
    static Value encode(const T& t)
    {
        Object obj = Object::object();
        t.toJson(obj);
        return obj;
    }
    static T decode(const Value& v)
    {
        if (!v.is_object())
            fail("expected an object");
        return T::fromJson(v);
    }
};

template <typename T>
struct Codec<std::vector<T>> {
    static Value encode(const std::vector<T>& items)
    {
        Value out = Value::array();
        for (const auto& item : items)
            out.push_back(Codec<T>::encode(item));
        return out;
    }
    static std::vector<T> decode(const Value& v)
    {
        if (!v.is_array())
            fail("expected an array");
        std::vector<T> out;
        out.reserve(v.size());
        for (const auto& e : v)
            out.push_back(Codec<T>::decode(e));
        return out;
    }
};

// An optional at top level or inside an array: null is absent.
template <typename T>
struct Codec<std::optional<T>> {
    static Value encode(const std::optional<T>& o) { return o ? Codec<T>::encode(*o) : Value(nullptr); }
    static std::optional<T> decode(const Value& v)
    {
        if (v.is_null())
            return std::nullopt;
        return Codec<T>::decode(v);
    }
};

// Maps: text keys give an object, integer keys an object keyed by their decimal text, any other key
// an array alternating key and value.
template <typename K, typename V>
struct Codec<std::map<K, V>> {
    static Value encode(const std::map<K, V>& map)
    {
        if constexpr (std::same_as<K, QString> || std::same_as<K, std::string>) {
            Object out = Object::object();
            for (const auto& [k, v] : map)
                out[keyText(k)] = Codec<V>::encode(v);
            return out;
        } else if constexpr (std::integral<K>) {
            Object out = Object::object();
            for (const auto& [k, v] : map)
                out[std::to_string(k)] = Codec<V>::encode(v);
            return out;
        } else {
            Value out = Value::array();
            for (const auto& [k, v] : map) {
                out.push_back(Codec<K>::encode(k));
                out.push_back(Codec<V>::encode(v));
            }
            return out;
        }
    }

    static std::map<K, V> decode(const Value& value)
    {
        std::map<K, V> out;
        if constexpr (std::same_as<K, QString> || std::same_as<K, std::string>) {
            if (!value.is_object())
                fail("expected an object");
            for (const auto& [k, v] : value.items())
                out.insert_or_assign(fromKeyText(k), Codec<V>::decode(v));
        } else if constexpr (std::integral<K>) {
            if (!value.is_object())
                fail("expected an object");
            for (const auto& [k, v] : value.items())
                out.insert_or_assign(integerKey(k), Codec<V>::decode(v));
        } else {
            if (!value.is_array() || value.size() % 2 != 0)
                fail("expected alternating keys and values");
            for (std::size_t i = 0; i < value.size(); i += 2)
                out.insert_or_assign(Codec<K>::decode(value[i]), Codec<V>::decode(value[i + 1]));
        }
        return out;
    }

private:
    static std::string keyText(const QString& k) { return k.toStdString(); }
    static std::string keyText(const std::string& k) { return k; }
    static K fromKeyText(const std::string& k)
    {
        if constexpr (std::same_as<K, QString>)
            return text(k);
        else
            return k;
    }
    static K integerKey(const std::string& k)
    {
        std::size_t used = 0;
        long long n = 0;
        try {
            n = std::stoll(k, &used);
        } catch (const std::exception&) {
            fail("expected an integer key");
        }
        if (used != k.size() || !std::in_range<K>(n))
            fail("expected an integer key");
        return static_cast<K>(n);
    }
};

// ---- whole documents ----------------------------------------------------------------------------

// No file or message of ours nests deeper; the reader refuses deeper input as it descends, so
// neither it nor any copy or destruction of the tree can run out of stack.
inline constexpr int maxDepth = 64;

std::optional<Value> parse(const QByteArray& bytes);
QByteArray writeCompact(const Value& value);
QByteArray writePretty(const Value& value); // keys sorted at every level, two-space indent

} // namespace vesk::json

namespace vesk {

// Decodes a whole file: the record, or absent when anything in it does not decode.
template <typename T>
std::optional<T> decode(const QByteArray& bytes)
{
    auto value = json::parse(bytes);
    if (!value)
        return std::nullopt;
    try {
        return json::Codec<T>::decode(*value);
    } catch (const json::DecodeError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

// Encodes compactly in the written order of the fields; throws VeskError on a non-finite number.
template <typename T>
QByteArray encode(const T& value)
{
    return json::writeCompact(json::Codec<T>::encode(value));
}

template <typename T>
QByteArray encodePretty(const T& value)
{
    return json::writePretty(json::Codec<T>::encode(value));
}

using json::fromRaw;
using json::fromRawText;
using json::rawText;
using json::rawValue;

} // namespace vesk
