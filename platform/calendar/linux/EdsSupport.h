#pragma once

// GLib's headers use the word Qt defines as a macro for its signals, so they come first.
#include <libecal/libecal.h>

#include <QString>

#include <memory>
#include <optional>

namespace platform::calendar::eds {

template <typename T>
struct Unref {
    void operator()(T* object) const
    {
        if (object)
            g_object_unref(object);
    }
};
template <typename T>
using Ref = std::unique_ptr<T, Unref<T>>;

struct ErrorText {
    GError* error = nullptr;
    ErrorText() = default;
    ErrorText(const ErrorText&) = delete;
    ErrorText& operator=(const ErrorText&) = delete;
    ~ErrorText() { g_clear_error(&error); }
    QString text() const { return error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error"); }
};

// The text of a property value; absent when there is none or it is empty.
std::optional<QString> text(const char* value);

// Whether the source registry runs on the bus, started by the bus when it can be; the registry
// object itself comes up even when nobody answers.
bool registryAnswers(GDBusConnection* bus, GCancellable* cancellable = nullptr);

} // namespace platform::calendar::eds
