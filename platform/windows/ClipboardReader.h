#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace platform::windows {

// Reads what another program holds on the clipboard without waiting on it: first the types it
// offers, then only the types asked for, one at a time, each answer taken when the owner sends it.
// Main thread only.
class ClipboardReader {
public:
    // What is known of the clipboard so far: the types offered (MIME names; "text/plain" for any
    // text) and the bytes of those read. A type that could not be read has empty bytes.
    struct Offer {
        QStringList formats;
        std::map<QString, QByteArray> data;
    };
    // Given what is known, the next type to read, or none when nothing more is needed.
    using Next = std::function<std::optional<QString>(const Offer&)>;

    virtual ~ClipboardReader() = default;

    // Reads the clipboard as `next` asks; a read started meanwhile ends this one. `next` is called
    // once with no formats when the clipboard cannot be read.
    virtual void read(Next next) = 0;

    // The reader of the X display the application runs on; none elsewhere.
    static std::unique_ptr<ClipboardReader> forDesktop();
};

} // namespace platform::windows
