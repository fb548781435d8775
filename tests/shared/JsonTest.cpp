/*
 * Fixes the rules of the JSON codec: which texts decode into which types, and exactly what text
 * encoding yields. A table of rules runs through one parameterised test, with the target type
 * hidden behind a function so that rows of different types can share it. The strict Base64 reader
 * and the parser are also compared with Qt and nlohmann::json as references. The remaining tests
 * cover refusals on encode, key order, and round trips in which encoded text is decoded again and
 * must equal the start value.
 */
#include "shared/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace vesk;
using vesk::json::Object;

namespace {

enum class Tint { violet, ocean };
// Pairs the cases with their JSON texts. The unnamed parameter carries no value that is used; its
// type picks this overload for Tint.
constexpr auto vesk_raw_names(Tint)
{
    return std::array{std::pair{Tint::violet, "violet"}, std::pair{Tint::ocean, "ocean"}};
}

// Mixes required and optional fields so that the rules can tell a missing required value from an
// absent optional one.
struct Sample {
    int count = 0;
    std::optional<bool> flag;
    QString name;
    std::optional<double> level;

    // The order of these calls is the order of the keys in the text, which the test of written
    // order compares byte for byte.
    void toJson(Object& o) const
    {
        json::put(o, "count", count);
        json::put(o, "flag", flag);
        json::put(o, "name", name);
        json::put(o, "level", level);
    }
    // The values fill the fields by position, so this list must follow the order of the
    // declarations above. A null counts as absent for opt but fails for req, and a value of the
    // wrong type fails for both.
    static Sample fromJson(const Object& o)
    {
        return Sample{json::req<int>(o, "count"), json::opt<bool>(o, "flag"), json::req<QString>(o, "name"),
            json::opt<double>(o, "level")};
    }
    bool operator==(const Sample&) const = default;
};

// One rule of the codec: a JSON text and whether decoding it as the given type must succeed.
struct Rule {
    const char* what;
    const char* json;
    bool accepted;
    // Hides the target type, so that a rule for int and one for a map fit in the same table.
    std::function<bool(const QByteArray&)> decodes;
};

template <typename T>
std::function<bool(const QByteArray&)> as()
{
    // Keeps just whether decoding succeeded; the decoded value itself is checked in the round-trip
    // tests, not by the table.
    return [](const QByteArray& bytes) { return decode<T>(bytes).has_value(); };
}

} // namespace

class CodecRules : public ::testing::TestWithParam<Rule> {};

TEST_P(CodecRules, AcceptsOrRejects)
{
    const Rule& rule = GetParam();
    // The text is taken up to its first zero byte, so a row cannot test embedded zeros; the
    // comparison with nlohmann::json does that with explicit lengths.
    EXPECT_EQ(rule.decodes(QByteArray(rule.json)), rule.accepted) << rule.what << ": " << rule.json;
}

// Number rows sit at the edges of their types: 2147483648 is one past int32, 9223372036854775808
// one past int64, and 1e19 exceeds int64 as a float. A whole float such as 42.0 still counts as an
// integer, but a Boolean never does. "aGk=" is the two bytes "hi" in Base64. A rectangle is two
// pairs, origin then size, so four flat numbers fail. Maps keyed by an enumeration are arrays of
// key, value, key, value, so three elements leave a key without its value.
INSTANTIATE_TEST_SUITE_P(Table, CodecRules,
    ::testing::Values(Rule{"integer from integer", "42", true, as<int>()},
        Rule{"integer from whole float", "42.0", true, as<int>()},
        Rule{"integer from exponent", "1e3", true, as<int>()}, Rule{"integer from fraction", "42.5", false, as<int>()},
        Rule{"integer from text", "\"42\"", false, as<int>()}, Rule{"integer from Boolean", "true", false, as<int>()},
        Rule{"int32 upper bound", "2147483647", true, as<int>()},
        Rule{"int32 overflow", "2147483648", false, as<int>()},
        Rule{"int32 underflow", "-2147483649", false, as<int>()},
        Rule{"int64 maximum", "9223372036854775807", true, as<qint64>()},
        Rule{"int64 overflow as unsigned", "9223372036854775808", false, as<qint64>()},
        Rule{"int64 overflow as float", "1e19", false, as<qint64>()},
        Rule{"negative into unsigned", "-1", false, as<unsigned>()},
        Rule{"Boolean from Boolean", "false", true, as<bool>()}, Rule{"Boolean from number", "1", false, as<bool>()},
        Rule{"Boolean from text", "\"true\"", false, as<bool>()}, Rule{"double from integer", "3", true, as<double>()},
        Rule{"double from text", "\"3\"", false, as<double>()},
        Rule{"double beyond range", "1e400", false, as<double>()}, Rule{"text from number", "3", false, as<QString>()},
        Rule{"null optional is absent", R"({"count":1,"name":"a","flag":null})", true, as<Sample>()},
        Rule{"null required fails", R"({"count":null,"name":"a"})", false, as<Sample>()},
        Rule{"missing required fails", R"({"name":"a"})", false, as<Sample>()},
        Rule{"unknown keys ignored", R"({"count":1,"name":"a","extra":[1,2,{}]})", true, as<Sample>()},
        Rule{"wrong type in optional fails", R"({"count":1,"name":"a","flag":"yes"})", false, as<Sample>()},
        Rule{"record from array", "[1]", false, as<Sample>()}, Rule{"not JSON", "{\"count\":", false, as<Sample>()},
        Rule{"trailing garbage", "{\"count\":1,\"name\":\"a\"} x", false, as<Sample>()},
        Rule{"Base64 padded", "\"aGk=\"", true, as<json::Data>()}, Rule{"Base64 empty", "\"\"", true, as<json::Data>()},
        Rule{"Base64 without padding", "\"aGk\"", false, as<json::Data>()},
        Rule{"Base64 with space", "\"aG k=\"", false, as<json::Data>()},
        Rule{"Base64 URL alphabet", "\"a-_=\"", false, as<json::Data>()},
        Rule{"Base64 padding inside", "\"aG=k\"", false, as<json::Data>()},
        Rule{"Base64 triple padding", "\"a===\"", false, as<json::Data>()},
        Rule{"Base64 padding in an earlier group", "\"aGk=aGk=\"", false, as<json::Data>()},
        Rule{"Base64 only padding", "\"====\"", false, as<json::Data>()},
        Rule{"Base64 byte past ASCII", "\"aG\u00e9=\"", false, as<json::Data>()},
        Rule{"UUID upper case", "\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\"", true, as<QUuid>()},
        Rule{"UUID lower case", "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f\"", true, as<QUuid>()},
        Rule{"UUID with braces", "\"{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}\"", false, as<QUuid>()},
        Rule{"UUID too short", "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5\"", false, as<QUuid>()},
        Rule{"UUID not hex", "\"g621e1f8-c36c-495a-93fc-0c247a3e6e5f\"", false, as<QUuid>()},
        Rule{"UUID dash misplaced", "\"e621e1f8c-36c-495a-93fc-0c247a3e6e5f\"", false, as<QUuid>()},
        Rule{"UUID too long", "\"e621e1f8-c36c-495a-93fc-0c247a3e6e5f0\"", false, as<QUuid>()},
        Rule{"rect", "[[1,2],[3,4.5]]", true, as<Rect>()}, Rule{"rect flat", "[1,2,3,4]", false, as<Rect>()},
        Rule{"rect short", "[[1,2],[3]]", false, as<Rect>()},
        Rule{"rect with text", "[[1,\"2\"],[3,4]]", false, as<Rect>()},
        Rule{"rect as object", "{\"x\":1}", false, as<Rect>()}, Rule{"size", "[3,4]", true, as<Size>()},
        Rule{"size of three", "[3,4,5]", false, as<Size>()},
        Rule{"point text", "\"{12.5, -30}\"", true, as<json::PointText>()},
        Rule{"point text without spaces", "\"{1,2}\"", true, as<json::PointText>()},
        Rule{"point text without braces", "\"12.5, 30\"", false, as<json::PointText>()},
        Rule{"point text of one", "\"{12.5}\"", false, as<json::PointText>()},
        Rule{"point text with words", "\"{x, y}\"", false, as<json::PointText>()},
        Rule{"point text of signed and bare fractions", "\"{+1., -.5e-2}\"", true, as<json::PointText>()},
        Rule{"point text with a lone sign", "\"{-, 2}\"", false, as<json::PointText>()},
        Rule{"point text with two signs", "\"{+-1, 2}\"", false, as<json::PointText>()},
        Rule{"point text with an empty exponent", "\"{1e, 2}\"", false, as<json::PointText>()},
        Rule{"point text beyond range", "\"{1e400, 2}\"", false, as<json::PointText>()},
        Rule{"point text of three", "\"{1, 2, 3}\"", false, as<json::PointText>()},
        Rule{"point text with a space after", "\"{1, 2} \"", false, as<json::PointText>()},
        Rule{"raw value known", "\"ocean\"", true, as<Tint>()},
        Rule{"raw value unknown", "\"teal\"", false, as<Tint>()},
        Rule{"raw value other case", "\"Ocean\"", false, as<Tint>()},
        Rule{"text map", R"({"a":1,"b":2})", true, as<std::map<QString, int>>()},
        Rule{"integer-keyed map", R"({"1":true,"-2":false})", true, as<std::map<int, bool>>()},
        Rule{"integer-keyed map with text key", R"({"one":true})", false, as<std::map<int, bool>>()},
        Rule{"alternating map", R"(["violet",1,"ocean",2])", true, as<std::map<Tint, int>>()},
        Rule{"alternating map odd", R"(["violet",1,"ocean"])", false, as<std::map<Tint, int>>()},
        Rule{"scalar whole file", "0.8", true, as<double>()},
        Rule{"array of optionals with null", "[1,null,3]", true, as<std::vector<std::optional<int>>>()},
        Rule{"array with wrong element", "[1,\"2\"]", false, as<std::vector<int>>()}),
    [](const ::testing::TestParamInfo<Rule>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so "int32 upper
        // bound" becomes int32_upper_bound. Descriptions must stay distinct after this
        // replacement. The cast is needed because isalnum is undefined for negative characters.
        std::string name = info.param.what;
        for (char& c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

// Strict Base64 as Qt's decoder reads it once the text is whole groups with padding only at the end.
TEST(Codec, StrictBase64AgreesWithQtOnEveryShortText)
{
    // Counts from the first "=" to the end and demands that this many "=" exist, which rules out
    // padding in the middle. For "aG=k" that distance is 2 but there is one sign, so it is
    // refused; "====" fails because 4 exceeds 2.
    const auto reference = [](const QByteArray& text) -> std::optional<QByteArray> {
        const qsizetype firstPad = text.indexOf('=');
        const qsizetype pads = firstPad < 0 ? 0 : text.size() - firstPad;
        if (text.size() % 4 != 0 || pads > 2 || text.count('=') != pads)
            return std::nullopt;
        auto result = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
        return result ? std::optional<QByteArray>(*result) : std::nullopt;
    };
    // One or more symbols for the cases that matter: letters, a digit, both special characters,
    // padding, and three bytes outside the standard alphabet. z has the value 51, whose low bits
    // are left over before "==", so both readers must treat such bits alike.
    const char symbols[] = {'A', 'Q', 'g', 'z', '0', '+', '/', '=', '-', ' ', '\xff'};
    const auto check = [&](const QByteArray& text) {
        EXPECT_EQ(json::fromStrictBase64(text.toStdString()), reference(text)) << text.toHex().toStdString();
    };
    // Reads n as four digits in base 11, lowest first, which gives all 14641 texts of four
    // symbols. For n = 13 the digits are 2, 1, 0, 0 and the text is "gQAA". The 11s must match the
    // number of symbols.
    for (int n = 0; n < 11 * 11 * 11 * 11; ++n) {
        QByteArray text;
        for (int k = n; text.size() < 4; k /= 11)
            text += symbols[k % 11];
        check(text);
        // "QUJD" is a complete group for "ABC", so the same four symbols are tried again as a
        // second group.
        check("QUJD" + text);
    }
}

TEST(Codec, RefusesNestingPastTheDepthLimit)
{
    const auto arrays = [](int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); };
    // The innermost value is the number 1, which adds no level: depth counts arrays and objects
    // only.
    const auto objects = [](int depth) { return QByteArray("{\"a\":").repeated(depth) + "1" + QByteArray(depth, '}'); };
    // The limit itself is accepted and one level more is refused, for both kinds of container.
    // 32000 levels must be turned down without recursing that far. The last two cases hold
    // brackets within a text, where they add no depth; the escaped quote must not be mistaken for
    // the end of that text.
    const struct {
        const char* what;
        QByteArray json;
        bool accepted;
    } cases[] = {
        {"arrays at the limit", arrays(json::maxDepth), true},
        {"arrays past the limit", arrays(json::maxDepth + 1), false},
        {"objects at the limit", objects(json::maxDepth), true},
        {"objects past the limit", objects(json::maxDepth + 1), false},
        {"deep enough to overflow the stack", arrays(32000), false},
        {"brackets inside text", "[\"" + QByteArray(1000, '[') + "\"]", true},
        {"brackets after an escaped quote", "[\"\\\"" + QByteArray(1000, '{') + "\"]", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(json::parse(c.json).has_value(), c.accepted) << c.what;
}

// The reader builds what nlohmann::json's own parser builds from the same bytes: the same accepted
// texts, the same number types, the same text.
TEST(Codec, ReadsWhatNlohmannReads)
{
    // A lambda cannot name itself, so it receives itself as the first argument to recurse.
    const auto sameTree = [](const auto& self, const json::Value& a, const json::Value& b) -> bool {
        // The types are compared first because nlohmann::json treats 1 and 1.0 as equal, which
        // would hide a number read as the wrong type.
        if (a.type() != b.type())
            return false;
        if (a.is_object()) {
            // Equal sizes let the loop below step both iterators while testing only one for its
            // end. Walking in step also compares the order of the keys.
            if (a.size() != b.size())
                return false;
            for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
                if (i.key() != j.key() || !self(self, *i, *j))
                    return false;
            return true;
        }
        if (a.is_array()) {
            if (a.size() != b.size())
                return false;
            for (std::size_t k = 0; k < a.size(); ++k)
                if (!self(self, a[k], b[k]))
                    return false;
            return true;
        }
        // -0.0 equals 0.0, so the sign is compared separately.
        if (a.is_number_float())
            return std::signbit(a.get<double>()) == std::signbit(b.get<double>()) && a.get<double>() == b.get<double>();
        return a == b;
    };
    // No outcome is written down, since nlohmann's parser decides it. The inputs cover number
    // limits such as 18446744073709551615, the largest unsigned 64-bit value, and the number after
    // it; lone and paired surrogate escapes; overlong or out-of-range UTF-8; and byte-order marks.
    // Inputs with a zero byte carry their length, as a plain literal would stop there. The last
    // one has long plain runs on both sides of an escape.
    const QByteArray inputs[] = {"", " \t\r\n ", "\f1", "0", "-0", "-0.0", "01", "-", "1.", ".5", "+1", "1e", "1E+2",
        "2.5e-3", "1e400", "-1e400", "1e-400", "4.9e-324", "18446744073709551615", "18446744073709551616",
        "-9223372036854775808", "-9223372036854775809", "true", "tru", "nulll", "[true,false,null]", "[1,]", "{,}",
        "{\"a\"}", "{\"a\":1,\"b\":2,\"a\":3}", "\"abc", "\"a\\\"b\"", "\"\\/\\b\\f\\n\\r\\t\\\\\"", "\"\\x\"",
        "\"\\u00e9\\u20AC\"", "\"\\u0000\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\uD83D\\uDE00\"", "\"\\ud800\\u0041\"",
        "\"\x1f\"", "\"\x7f\"", "\"\xc3\xa9\"", "\"\xc0\x80\"", "\"\xc2\x80\"", "\"\xe0\x9f\x80\"", "\"\xed\xa0\x80\"",
        "\"\xf0\x90\x80\x80\"", "\"\xf4\x90\x80\x80\"", "\"\xc3\"", "\xef\xbb\xbf{}", "\xef\xbb{}",
        "{\"k\":[{\"x\":\"\\\\\"}]}", QByteArray("[1]\0trailing", 12), QByteArray("\"a\0b\"", 5), QByteArray("\0", 1),
        "\"" + QByteArray(5000, 'A') + "\\n" + QByteArray(5000, 'B') + "\""};
    for (const QByteArray& input : inputs) {
        // With exceptions off, a bad text gives a discarded value instead of throwing. Passing
        // both ends keeps bytes after a zero in play.
        const auto reference = json::Value::parse(input.begin(), input.end(), nullptr, /*allow_exceptions=*/false);
        const auto ours = json::parse(input);
        ASSERT_EQ(ours.has_value(), !reference.is_discarded()) << input.left(40).toHex().toStdString();
        if (ours) {
            EXPECT_TRUE(sameTree(sameTree, *ours, reference)) << input.left(40).toHex().toStdString();
        }
    }
}

TEST(Codec, RefusesNonFiniteNumbersOnEncode)
{
    for (double bad :
        {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        // The bad number sits in an optional field, alone, in a nested array and inside a text.
        // nlohmann's own writer would put null for it, which would lose the value silently, so
        // encoding must throw.
        EXPECT_THROW(encode(Sample{1, {}, QStringLiteral("a"), bad}), VeskError);
        EXPECT_THROW(encode(Date::fromReference(bad)), VeskError);
        EXPECT_THROW(encode(Rect::make(0, 0, bad, 1)), VeskError);
        EXPECT_THROW(encode(json::PointText{{bad, 0}}), VeskError);
    }
}

TEST(Codec, LeavesAbsentOptionalsOutAndKeepsWrittenOrder)
{
    EXPECT_EQ(encode(Sample{3, {}, QStringLiteral("x"), {}}), QByteArray(R"({"count":3,"name":"x"})"));
    EXPECT_EQ(encode(Sample{3, true, QStringLiteral("x"), 0.5}),
        QByteArray(R"({"count":3,"flag":true,"name":"x","level":0.5})"));
}

TEST(Codec, PrettyWriterSortsKeysAtEveryLevel)
{
    // The keys go in as zeta before alpha and y before b, so unsorted output would fail at either
    // level.
    json::Value v = json::Value::object();
    v["zeta"] = 1;
    v["alpha"] = json::Value::object();
    v["alpha"]["y"] = 1;
    v["alpha"]["b"] = 2;
    const QByteArray pretty = json::writePretty(v);
    EXPECT_LT(pretty.indexOf("\"alpha\""), pretty.indexOf("\"zeta\""));
    EXPECT_LT(pretty.indexOf("\"b\""), pretty.indexOf("\"y\""));
    EXPECT_TRUE(pretty.contains("\n  \"alpha\""));
}

TEST(Codec, RoundTripsEveryHelper)
{
    const QUuid id = QUuid::fromString(QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    // UUIDs are written in upper case although the table accepts both cases on reading.
    EXPECT_EQ(encode(id), QByteArray("\"E621E1F8-C36C-495A-93FC-0C247A3E6E5F\""));
    EXPECT_EQ(decode<QUuid>(encode(id)), id);

    // The length is explicit because the first byte is zero and would end the text at once.
    const json::Data bytes{QByteArray("\x00\xff\x10 binary", 10)};
    EXPECT_EQ(decode<json::Data>(encode(bytes)), bytes);

    const Date date = Date::fromReference(789012345.678);
    EXPECT_EQ(encode(date), QByteArray("789012345.678"));
    EXPECT_EQ(decode<Date>(encode(date)), date);

    const Rect rect = Rect::make(-10, 20.25, 300, 40);
    // Numbers in a rectangle keep a decimal point even when whole, as in 300.0, whereas the point
    // text further down writes 30 without one.
    EXPECT_EQ(encode(rect), QByteArray("[[-10.0,20.25],[300.0,40.0]]"));
    EXPECT_EQ(decode<Rect>(encode(rect)), rect);

    EXPECT_EQ(encode(json::PointText{{12.5, 30}}), QByteArray("\"{12.5, 30}\""));
    EXPECT_EQ(decode<json::PointText>("\"{12.5, 30}\"")->point, (Point{12.5, 30}));

    using Keyed = std::map<Tint, int>;
    using Numbered = std::map<int, bool>;
    // The map sorts by the order of the cases, not by their names, so violet comes before ocean in
    // the text.
    const Keyed keyed{{Tint::violet, 1}, {Tint::ocean, 2}};
    EXPECT_EQ(encode(keyed), QByteArray(R"(["violet",1,"ocean",2])"));
    EXPECT_EQ(decode<Keyed>(encode(keyed)), keyed);

    // Integer keys are written as texts in an object, and the negative one shows that the sign
    // survives.
    const Numbered numbered{{-2, false}, {7, true}};
    EXPECT_EQ(decode<Numbered>(encode(numbered)), numbered);
}

// A text that begins with a byte-order mark keeps it, as value and as key; read once and written
// again it is the same text.
TEST(Codec, TextsKeepALeadingByteOrderMark)
{
    // Two marks are used so that dropping just one is noticed too. In the map, a key stripped of
    // its marks would collide with the plain "ssignm" and lose an entry.
    const QString marked = QStringLiteral("\uFEFF\uFEFFssignm");
    EXPECT_EQ(decode<QString>(encode(marked)), marked);
    const std::map<QString, QString> keyed{
        {marked, QStringLiteral("\uFEFFmusic")}, {QStringLiteral("ssignm"), QString()}};
    EXPECT_EQ((decode<std::map<QString, QString>>(encode(keyed))), keyed);
}

TEST(Codec, EnumerationCasesCarryTheirPayload)
{
    // A case is written as an object with one key, its name, whose value is an object with the
    // payload. enumCaseOf splits it back into these two parts.
    Object payload = Object::object();
    payload["_0"] = 5;
    const json::Value value = json::enumCase("timer", payload);
    EXPECT_EQ(json::writeCompact(value), QByteArray(R"({"timer":{"_0":5}})"));
    const auto [name, body] = json::enumCaseOf(value);
    EXPECT_EQ(name, "timer");
    EXPECT_EQ(json::req<int>(body, "_0"), 5);

    // Two keys would leave the case undecided, and a body that is not an object cannot hold a
    // payload, so both are refused. A case without payload still gets an empty object.
    EXPECT_THROW(json::enumCaseOf(json::Value::parse(R"({"a":{},"b":{}})")), json::DecodeError);
    EXPECT_THROW(json::enumCaseOf(json::Value::parse(R"({"a":3})")), json::DecodeError);
    EXPECT_EQ(json::writeCompact(json::enumCase("idle")), QByteArray(R"({"idle":{}})"));
}

TEST(Codec, RawValuesAreTheCaseNames)
{
    EXPECT_EQ(rawValue(Tint::ocean), "ocean");
    EXPECT_EQ(fromRaw<Tint>("violet"), Tint::violet);
    // Matching is exact, so another case of the letters gives an empty result rather than the
    // nearest name.
    EXPECT_EQ(fromRaw<Tint>("VIOLET"), std::nullopt);
    EXPECT_EQ(rawText(Tint::violet), QStringLiteral("violet"));
}
