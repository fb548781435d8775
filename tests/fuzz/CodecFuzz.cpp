// The codec on arbitrary bytes: nothing crashes, and whatever decodes encodes and decodes the same.
#include "shared/Json.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

namespace {

using namespace vesk;
using json::Object;

enum class Kind { plain, striped };
// The parameter is unused and only ties this table to the enum's type. Everything uses Kind both
// as a value and as a map key.
constexpr auto vesk_raw_names(Kind)
{
    return std::array{std::pair{Kind::plain, "plain"}, std::pair{Kind::striped, "striped"}};
}

// A record mixing required and optional fields of many types, so that one input can reach many of
// the codec's conversions. A new field needs a line in both toJson and fromJson.
struct Everything {
    Date time;
    qint64 bytes = 0;
    std::optional<int> files;
    bool enabled = false;
    std::optional<double> level;
    QString name;
    std::optional<json::Data> artwork;
    std::optional<QUuid> id;
    std::optional<Rect> frame;
    std::optional<Size> size;
    std::optional<json::PointText> origin;
    std::optional<Kind> kind;
    std::optional<std::vector<QString>> notes;
    std::optional<std::map<QString, double>> levels;
    std::optional<std::map<Kind, int>> counts;

    void toJson(Object& o) const
    {
        json::put(o, "time", time);
        json::put(o, "bytes", bytes);
        json::put(o, "files", files);
        json::put(o, "enabled", enabled);
        json::put(o, "level", level);
        json::put(o, "name", name);
        json::put(o, "artwork", artwork);
        json::put(o, "id", id);
        json::put(o, "frame", frame);
        json::put(o, "size", size);
        json::put(o, "origin", origin);
        json::put(o, "kind", kind);
        json::put(o, "notes", notes);
        json::put(o, "levels", levels);
        json::put(o, "counts", counts);
    }
    // The values are matched to the fields by position, so they must stay in the order of
    // declaration.
    static Everything fromJson(const Object& o)
    {
        return Everything{json::req<Date>(o, "time"), json::req<qint64>(o, "bytes"), json::opt<int>(o, "files"),
            json::req<bool>(o, "enabled"), json::opt<double>(o, "level"), json::req<QString>(o, "name"),
            json::opt<json::Data>(o, "artwork"), json::opt<QUuid>(o, "id"), json::opt<Rect>(o, "frame"),
            json::opt<Size>(o, "size"), json::opt<json::PointText>(o, "origin"), json::opt<Kind>(o, "kind"),
            json::opt<std::vector<QString>>(o, "notes"), json::opt<std::map<QString, double>>(o, "levels"),
            json::opt<std::map<Kind, int>>(o, "counts")};
    }
    // Compares field by field. A NaN in level would differ from itself, so roundTrip would abort
    // if the codec ever let one through.
    bool operator==(const Everything&) const = default;
};

// Input that does not decode is simply passed over. The comparison is between decoded values, not
// bytes, since the input may differ from the written form in spacing or key order.
template <typename T>
void roundTrip(const QByteArray& input)
{
    const auto first = decode<T>(input);
    if (!first)
        return;
    const auto again = decode<T>(encode(*first));
    if (!again || !(*again == *first))
        std::abort();
    // The sorted writer must describe the same record.
    const auto pretty = decode<T>(encodePretty(*first));
    if (!pretty || !(*pretty == *first))
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The same bytes are tried as an object, an array, a map with integer keys and a bare number,
    // so each input exercises several top-level shapes.
    roundTrip<Everything>(input);
    roundTrip<std::vector<Rect>>(input);
    roundTrip<std::map<int, json::PointText>>(input);
    roundTrip<double>(input);
    return 0;
}
