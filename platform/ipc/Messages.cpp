/*
 * Turns the messages into JSON objects and back. Each request writes its kind beside its fields;
 * decodeRequest compares that kind through kindOf before it calls fromJson, so the decoders here
 * do not look at it again. A Reply carries no kind and is told apart by its error field.
 */
#include "platform/ipc/Messages.h"

namespace platform::ipc {

namespace json = vesk::json;

namespace {

void putKind(json::Object& obj, const char* kind)
{
    json::put(obj, "kind", QString::fromLatin1(kind));
}

} // namespace

void OpenRequest::toJson(json::Object& obj) const
{
    putKind(obj, kind);
    json::put(obj, "link", link);
}

OpenRequest OpenRequest::fromJson(const json::Object& obj)
{
    return OpenRequest{json::req<QString>(obj, "link")};
}

void ReopenRequest::toJson(json::Object& obj) const
{
    putKind(obj, kind);
}

ReopenRequest ReopenRequest::fromJson(const json::Object&)
{
    return {};
}

void IntentRequest::toJson(json::Object& obj) const
{
    putKind(obj, kind);
    json::put(obj, "name", name);
    // Arguments that are not an object go out as {}, since fromJson refuses any other type.
    obj["args"] = args.is_object() ? args : json::Object::object();
}

IntentRequest IntentRequest::fromJson(const json::Object& obj)
{
    IntentRequest request{json::req<QString>(obj, "name")};
    const auto args = obj.find("args");
    // Missing arguments fail just as mistyped ones do, so an intent without parameters still has
    // to carry {}.
    if (args == obj.end() || !args->is_object())
        json::fail("expected the intent's arguments as an object");
    request.args = *args;
    return request;
}

void ReloadRequest::toJson(json::Object& obj) const
{
    putKind(obj, kind);
    json::put(obj, "kinds", kinds);
}

ReloadRequest ReloadRequest::fromJson(const json::Object& obj)
{
    return ReloadRequest{json::req<std::vector<QString>>(obj, "kinds")};
}

void Reply::toJson(json::Object& obj) const
{
    if (error)
        json::put(obj, "error", *error);
    else
        json::put(obj, "ok", true);
}

Reply Reply::fromJson(const json::Object& obj)
{
    // The error is read first, so a body with both an error text and "ok": true counts as a
    // failure.
    if (auto error = json::opt<QString>(obj, "error"))
        return failure(*error);
    if (!json::req<bool>(obj, "ok"))
        json::fail("a reply is either ok or an error");
    return success();
}

std::optional<QString> kindOf(const json::Value& message)
{
    if (!message.is_object())
        return std::nullopt;
    const auto kind = message.find("kind");
    if (kind == message.end() || !kind->is_string())
        return std::nullopt;
    return QString::fromStdString(kind->get<std::string>());
}

} // namespace platform::ipc
