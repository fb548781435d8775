#pragma once

#include "app/tools/pocket/PocketEntry.h"
#include "platform/bookmarks/Bookmarks.h"

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <optional>
#include <vector>

class QMimeData;

namespace platform::defaults {
class Defaults;
}
namespace platform::executor {
class Executor;
}

namespace vesk {

// Pocket: at most 20 files, folders and web links kept for what comes next, newest first, stored
// under one defaults key. Files are never copied, moved or read; Pocket keeps a reference to each.
// Every change is stored at once. Main thread only.
class DeskPocket final : public QObject {
    Q_OBJECT

public:
    static constexpr std::size_t limit = 20;
    // What one dropped item may weigh.
    static constexpr qsizetype maxDroppedBytes = 16384;
    static inline const QString defaultKey = QStringLiteral("vesk-desk-pocket-v1");

    // Loads the stored list at once. `bookmarks` makes the file references; Pocket makes its own when
    // none is given. Dropped items are added on later turns of `executor`'s main loop.
    DeskPocket(platform::defaults::Defaults& defaults, platform::executor::Executor& executor, QString key = defaultKey,
        const platform::bookmarks::Bookmarks* bookmarks = nullptr, QObject* parent = nullptr);
    ~DeskPocket() override;

    const std::vector<PocketEntry>& entries() const { return m_entries; }
    // The outcome of the last operation that reports one; absent at start, replaced, never cleared.
    const std::optional<QString>& message() const { return m_message; }
    // The shelf reports its drags and sends here too.
    void setMessage(const QString& message);
    // The file picker while it is open.
    QFileDialog* picker() const { return m_picker; }

    // Keeps a file or folder reference or a web link; true when it is now the first entry. A refusal
    // sets `message`.
    bool add(const QUrl& url);
    // Takes every entry with `id` out.
    void remove(const QUuid& id);
    // The URL the entry stands for now; a file moved inside its folder refreshes the entry's
    // reference. Throws VeskError, or FileError when the file reference no longer resolves.
    QUrl resolve(const PocketEntry& entry);
    // Opens the item with its default application or browser; `reveal` shows a file selected in the
    // file manager.
    void open(const PocketEntry& entry, bool reveal = false);
    // Shows the file picker without blocking and adds what the user chooses.
    void chooseFiles();
    // Takes a drop: the first 20 URLs, else the text. The items are added on later turns of the main
    // loop; gives whether any was of a kind Pocket takes.
    bool receive(const QMimeData& data);

signals:
    void entriesChanged();
    void messageChanged();
    // An item starts (true) or stops (false) being dragged out of the shelf.
    void draggingChanged(bool dragging);
    // The file picker closed, whatever the user chose.
    void pickerFinished();

private:
    void load();
    void persist();
    void setEntries(std::vector<PocketEntry> entries);
    std::optional<PocketEntry> fileEntry(const QUrl& url);

    platform::defaults::Defaults& m_defaults;
    platform::executor::Executor& m_executor;
    const QString m_key;
    const platform::bookmarks::Bookmarks m_ownBookmarks;
    const platform::bookmarks::Bookmarks& m_bookmarks;
    std::vector<PocketEntry> m_entries;
    std::optional<QString> m_message;
    QPointer<QFileDialog> m_picker;
    bool m_unreadable = false; // the stored list did not decode and has not been kept aside yet
};

} // namespace vesk
