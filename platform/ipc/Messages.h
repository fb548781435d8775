#pragma once

#include "shared/Json.h"

#include <QString>

#include <optional>
#include <vector>

namespace platform::ipc {

// The messages the programs send each other. Each is one JSON object whose "kind" names it; a
// program accepts only the kinds it registers.

// Main program: open a deep link.
struct OpenRequest {
    static constexpr const char* kind = "open";
    QString link;

    void toJson(vesk::json::Object& obj) const;
    static OpenRequest fromJson(const vesk::json::Object& obj);
    bool operator==(const OpenRequest&) const = default;
};

// Main program: the program was started again.
struct ReopenRequest {
    static constexpr const char* kind = "reopen";

    void toJson(vesk::json::Object& obj) const;
    static ReopenRequest fromJson(const vesk::json::Object& obj);
    bool operator==(const ReopenRequest&) const = default;
};

// Main program: perform the intent `name` with its parameters.
struct IntentRequest {
    static constexpr const char* kind = "intent";
    QString name;
    vesk::json::Object args = vesk::json::Object::object();

    void toJson(vesk::json::Object& obj) const;
    static IntentRequest fromJson(const vesk::json::Object& obj);
    bool operator==(const IntentRequest&) const = default;
};

// Widget host: reload the timelines of these widget kinds; none named asks for every timeline.
struct ReloadRequest {
    static constexpr const char* kind = "reload";
    std::vector<QString> kinds;

    void toJson(vesk::json::Object& obj) const;
    static ReloadRequest fromJson(const vesk::json::Object& obj);
    bool operator==(const ReloadRequest&) const = default;
};

// The answer to every request: {"ok": true} or {"error": "text"}.
struct Reply {
    std::optional<QString> error;

    static Reply success() { return {}; }
    static Reply failure(QString text) { return Reply{std::move(text)}; }
    bool ok() const { return !error; }

    void toJson(vesk::json::Object& obj) const;
    static Reply fromJson(const vesk::json::Object& obj);
    bool operator==(const Reply&) const = default;
};

// The kind of a message body, or absent when it is not a JSON object with a text "kind".
std::optional<QString> kindOf(const vesk::json::Value& message);

// A request of type M from a parsed body: absent when the kind differs or a field is missing or of
// the wrong type.
template <typename M>
std::optional<M> decodeRequest(const vesk::json::Value& message)
{
    if (kindOf(message) != QLatin1String(M::kind))
        return std::nullopt;
    try {
        return M::fromJson(message);
    } catch (const vesk::json::DecodeError&) {
        return std::nullopt;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace platform::ipc
