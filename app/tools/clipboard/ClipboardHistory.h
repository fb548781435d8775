#pragma once

#include "app/tools/clipboard/ClipboardEntry.h"
#include "platform/windows/ClipboardReader.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <memory>
#include <vector>

class QClipboard;
class QMimeData;

namespace platform::clock {
class Clock;
}
namespace platform::defaults {
class Defaults;
}

namespace vesk {

// The last things copied anywhere on the desktop (texts, files, images), newest first, kept in
// memory only. It follows the clipboard's change signal, so nothing wakes while nothing is
// copied; items that password managers or clipboard tools mark as private are never recorded.
// Off until the user turns it on. Main thread only.
class ClipboardHistory final : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t limit = 50;
    static inline const QString key = QStringLiteral("vesk-clipboard-history");
    static constexpr qsizetype textLimit = 200'000;    // bytes of UTF-8
    static constexpr qsizetype imageLimit = 8'000'000; // bytes
    static constexpr std::size_t filesPerEntry = 50;
    // What clipboard tools mark as concealed, transient or made by a program, and the hint the
    // password managers of the Linux desktops give with the value "secret".
    static const QStringList privateTypes;
    static inline const QString passwordHint = QStringLiteral("x-kde-passwordManagerHint");

    // `reader`, when given, reads other programs' copies without waiting on them; without one the
    // clipboard's own data is read.
    ClipboardHistory(platform::defaults::Defaults& defaults, platform::clock::Clock& clock, QClipboard& clipboard,
        std::unique_ptr<platform::windows::ClipboardReader> reader = nullptr, QObject* parent = nullptr);
    ~ClipboardHistory() override;

    const std::vector<ClipboardEntry>& entries() const { return m_entries; }
    bool enabled() const { return m_enabled; }

    // At launch: watches when the setting is on.
    void start();
    // Stores the setting; on starts watching, off stops and forgets every entry.
    void setEnabled(bool on);
    // Puts the entry back on the clipboard, unrecorded, and moves it to the front as it is. An image
    // that no longer decodes leaves the clipboard as it was.
    void copy(const ClipboardEntry& entry);
    void remove(const ClipboardEntry& entry);
    // Forgets every entry; watching goes on.
    void clear();

    // What a clipboard holding `mime` records, if anything; reads each target it needs once.
    static std::optional<ClipboardEntry::Content> read(const QMimeData& mime);

signals:
    void entriesChanged();
    void enabledChanged();

private:
    void begin();
    void changed();
    void add(ClipboardEntry::Content content);
    void setEntries(std::vector<ClipboardEntry> entries);

    platform::defaults::Defaults& m_defaults;
    platform::clock::Clock& m_clock;
    QClipboard& m_clipboard;
    std::unique_ptr<platform::windows::ClipboardReader> m_reader;
    std::vector<ClipboardEntry> m_entries;
    bool m_enabled = false;
    bool m_writing = false; // our own copy is on its way to the clipboard
};

} // namespace vesk
