/*
 * Keeps a short list of file references and web links, newest first, and writes it to one key of
 * the defaults store. The constructor calls load; after that add, remove and a refreshing resolve
 * each build a new list and hand it to setEntries, which replaces m_entries and then calls
 * persist. Files pass through fileEntry, which asks m_bookmarks for a reference, and resolve later
 * turns that reference back into a URL. chooseFiles and receive both end in add, receive by way of
 * the executor. Outcomes and refusals share the one message that setMessage replaces.
 */
#include "app/tools/pocket/DeskPocket.h"

#include "app/shell/PanelFileDialog.h"
#include "app/tools/pocket/PocketInput.h"
#include "app/tools/ToolsLog.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/Executor.h"
#include "platform/workspace/Reveal.h"
#include "shared/FileError.h"
#include "shared/Observed.h"
#include "shared/VeskError.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

namespace vesk {

namespace {

const QString unavailable = QStringLiteral("Item unavailable. Add it again to restore access.");
const QString full = QStringLiteral("Your Pocket holds 20 items. Remove one to make room.");
// Ends in a space because fileEntry appends the reason straight to this text.
const QString notKept = QStringLiteral("Couldn’t keep this file. Use Add files to grant access again. ");
const QString unreadableFile = QStringLiteral("Choose a file you can read.");
const QString tooLarge = QStringLiteral("This file reference is too large for Pocket.");
const QString notALink = QStringLiteral("Choose a file or an http/https link.");
const QString unusableDrop = QStringLiteral("Drop a file or an http/https link.");

QString absoluteText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

// The name the file system gives the entry a path names; "/" for the root.
QString nameOf(const QString& path)
{
    // cleanPath drops a trailing slash first; otherwise a folder would get an empty title, which
    // PocketEntry::valid refuses. /home/me/docs/ becomes /home/me/docs and gives docs.
    const QString clean = QDir::cleanPath(path);
    const qsizetype slash = clean.lastIndexOf(u'/');
    return clean == u"/" ? clean : clean.mid(slash + 1);
}

} // namespace

// The defaults, the executor and a given `bookmarks` are held by reference and must outlive this
// object. m_ownBookmarks is declared before m_bookmarks, so it already exists when the reference
// binds to it.
DeskPocket::DeskPocket(platform::defaults::Defaults& defaults, platform::executor::Executor& executor, QString key,
    const platform::bookmarks::Bookmarks* bookmarks, QObject* parent)
    : QObject(parent),
      m_defaults(defaults),
      m_executor(executor),
      m_key(std::move(key)),
      m_bookmarks(bookmarks ? *bookmarks : m_ownBookmarks)
{
    load();
}

DeskPocket::~DeskPocket() = default;

void DeskPocket::load()
{
    if (!m_defaults.contains(m_key))
        return;
    const auto stored = m_defaults.data(m_key);
    const auto decoded = stored ? decode<std::vector<PocketEntry>>(*stored) : std::nullopt;
    // A key that is present but yields no data counts as unreadable too. The list then starts
    // empty, and the flag tells persist to set the stored data aside first.
    if (!decoded) {
        qCWarning(lcTools) << "The stored Pocket could not be read; it is kept until the next change";
        m_unreadable = true;
        return;
    }
    // Entries go straight into m_entries, with no signal and no store, so what is dropped here
    // leaves the defaults only at the next change. Of two entries with one identity the earlier,
    // newer one stays; invalid entries do not count towards the limit.
    std::set<QString> identities;
    for (const PocketEntry& entry : *decoded) {
        if (m_entries.size() == limit)
            break;
        if (entry.valid() && identities.insert(entry.identity).second)
            m_entries.push_back(entry);
    }
}

void DeskPocket::persist()
{
    QByteArray bytes;
    try {
        // Encoding comes before anything touches the defaults, so a failure leaves the stored list
        // as it was, while m_entries keeps the change in memory.
        bytes = encode(m_entries);
    } catch (const VeskError& error) {
        qCWarning(lcTools) << "Pocket could not be encoded:" << error.message();
        return;
    }
    // What another version or program stored and we could not read goes aside before it is replaced.
    if (m_unreadable) {
        m_defaults.keepUnreadable(m_key);
        m_unreadable = false;
    }
    m_defaults.setData(m_key, bytes);
}

void DeskPocket::setEntries(std::vector<PocketEntry> entries)
{
    // The list must be replaced before persist runs, since persist encodes m_entries and takes no
    // list of its own.
    assignObserved(this, m_entries, std::move(entries), &DeskPocket::entriesChanged);
    persist();
}

void DeskPocket::setMessage(const QString& message)
{
    assignObserved(this, m_message, std::optional(message), &DeskPocket::messageChanged);
}

// Gives no entry when the file is refused or no reference can be made; the message is then already
// set, so add just returns false. Access to the path is held from here until the reference exists,
// and stop ends it on success and after either catch.
std::optional<PocketEntry> DeskPocket::fileEntry(const QUrl& url)
{
    const QString path = url.toLocalFile();
    const bool accessing = m_bookmarks.startAccessing(path);
    const auto stop = [&] {
        if (accessing)
            m_bookmarks.stopAccessing(path);
    };
    try {
        // Only a file known unreadable is refused; one whose readability cannot be told passes.
        const QByteArray encoded = QFile::encodeName(path);
        // A missing file gives ENOENT rather than EACCES, so it goes on to m_bookmarks.create. The
        // throws in this block land in the catch below, which turns them into the message.
        if (::access(encoded.constData(), R_OK) != 0 && errno == EACCES)
            throw VeskError(unreadableFile);
        const QByteArray bookmark = m_bookmarks.create(path);
        const QString identity = absoluteText(url);
        // An identity past the bound would make the entry fail at the next load.
        if (bookmark.size() > PocketEntry::maxBookmark || identity.size() > PocketEntry::maxIdentity)
            throw VeskError(tooLarge);
        stop();
        return PocketEntry{QUuid::createUuid(), nameOf(path).left(PocketEntry::maxTitle), identity, bookmark, {}};
    } catch (const VeskError& error) {
        setMessage(notKept + error.message());
    } catch (const FileError& error) {
        setMessage(notKept + error.message());
    }
    stop();
    return std::nullopt;
}

bool DeskPocket::add(const QUrl& url)
{
    // A full Pocket still takes an item it already holds, because the new entry replaces the old
    // one and the count stays at 20. This is checked first, so no reference is made for an item
    // that has no room.
    const QString identity = absoluteText(url);
    if (m_entries.size() >= limit
        && std::ranges::none_of(m_entries, [&](const PocketEntry& e) { return e.identity == identity; })) {
        setMessage(full);
        return false;
    }
    std::optional<PocketEntry> entry;
    if (url.isLocalFile()) {
        entry = fileEntry(url);
        if (!entry)
            return false;
    } else {
        const auto link = PocketInput::webURL(identity);
        if (!link) {
            setMessage(notALink);
            return false;
        }
        const QString text = absoluteText(*link);
        const QString title = link->host().isEmpty() ? text : link->host();
        entry = PocketEntry{QUuid::createUuid(), title.left(PocketEntry::maxTitle), text, {}, text};
    }
    // The new entry leads and any older one with its identity is left out: adding B to A, B, C
    // gives B, A, C. The new B has a fresh id, so a view that goes by ids sees a different item.
    std::vector<PocketEntry> next{*entry};
    std::ranges::copy_if(
        m_entries, std::back_inserter(next), [&](const PocketEntry& e) { return e.identity != entry->identity; });
    setEntries(std::move(next));
    setMessage(QStringLiteral("Added to Pocket."));
    return true;
}

void DeskPocket::remove(const QUuid& id)
{
    std::vector<PocketEntry> next;
    std::ranges::copy_if(m_entries, std::back_inserter(next), [&](const PocketEntry& e) { return e.id != id; });
    setEntries(std::move(next));
    setMessage(QStringLiteral("Removed from Pocket. The original stays where it is."));
}

QUrl DeskPocket::resolve(const PocketEntry& entry)
{
    // An entry without a bookmark is a link and is tested by webURL again before it is handed out.
    if (!entry.bookmark) {
        if (const auto link = entry.link ? PocketInput::webURL(*entry.link) : std::nullopt)
            return *link;
        throw VeskError(QStringLiteral("This link is unavailable."));
    }
    const auto resolved = m_bookmarks.resolve(*entry.bookmark);
    if (resolved.path.isEmpty())
        throw VeskError(QStringLiteral("This file reference is unavailable."));
    const QUrl url = QUrl::fromLocalFile(resolved.path);
    // Stale means the reference still led to a path but should be renewed. The renewal below is
    // optional: if it fails or is skipped, the caller still gets the URL found here.
    if (!resolved.stale)
        return url;
    const bool accessing = m_bookmarks.startAccessing(resolved.path);
    try {
        const QByteArray renewed = m_bookmarks.create(resolved.path);
        const QString identity = absoluteText(url);
        // The entry passed in may be a caller's copy, so its place in the list is looked up by id.
        // If it has been removed meanwhile, held is the end and nothing is stored.
        const auto held = std::ranges::find(m_entries, entry.id, &PocketEntry::id);
        // A refresh that would give the entry another entry's identity is skipped: the next load would
        // drop one of the two.
        const bool taken = std::ranges::any_of(
            m_entries, [&](const PocketEntry& e) { return e.id != entry.id && e.identity == identity; });
        if (renewed.size() <= PocketEntry::maxBookmark && identity.size() <= PocketEntry::maxIdentity
            && held != m_entries.end() && !taken) {
            // Id and title carry over, so the item stays the same one to its view. `held` points
            // into m_entries and must be read before setEntries replaces that list.
            std::vector<PocketEntry> next = m_entries;
            next[std::size_t(held - m_entries.begin())] = PocketEntry{entry.id, held->title, identity, renewed, {}};
            setEntries(std::move(next));
        }
    } catch (const FileError& error) {
        qCInfo(lcTools) << "A moved Pocket item keeps its old reference:" << error.message();
    }
    if (accessing)
        m_bookmarks.stopAccessing(resolved.path);
    return url;
}

void DeskPocket::open(const PocketEntry& entry, bool reveal)
{
    QUrl url;
    try {
        url = resolve(entry);
    } catch (const VeskError&) {
        setMessage(unavailable);
        return;
    } catch (const FileError&) {
        setMessage(unavailable);
        return;
    }
    const QString path = url.isLocalFile() ? url.toLocalFile() : QString();
    // Only a local file needs access, and it is held just for the call that opens or reveals it. A
    // link leaves path empty and skips both ends.
    const bool accessing = !path.isEmpty() && m_bookmarks.startAccessing(path);
    // `reveal` has no effect on a link, which falls through to the browser.
    if (reveal && url.isLocalFile()) {
        platform::workspace::reveal(url);
    } else if (!QDesktopServices::openUrl(url)) {
        qCWarning(lcTools) << "The desktop did not open a Pocket item";
        setMessage(unavailable);
    }
    if (accessing)
        m_bookmarks.stopAccessing(path);
}

void DeskPocket::chooseFiles()
{
    auto* picker = new QFileDialog(nullptr, QStringLiteral("Add to Pocket"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog, so the message can stand in it. It offers files or folders, never both at once:
    // files it is.
    picker->setOption(QFileDialog::DontUseNativeDialog);
    picker->setFileMode(QFileDialog::ExistingFiles);
    picker->setWindowModality(Qt::NonModal);
    PanelFileDialog::prepare(*picker, m_defaults);
    auto* note =
        new QLabel(QStringLiteral("Keep references in Pocket. Your files stay in their original folders."), picker);
    note->setObjectName(QStringLiteral("pocket-picker-message"));
    note->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(picker->layout()))
        grid->addWidget(note, grid->rowCount(), 0, 1, grid->columnCount());
    // A second call replaces m_picker while the first dialog may still be open, which is why the
    // handler below compares before it clears the pointer.
    m_picker = picker;
    QPointer self(this);
    QPointer<QFileDialog> weakPicker(picker);
    connect(picker, &QFileDialog::finished, this, [self, weakPicker](int result) {
        if (!self)
            return;
        if (result == QDialog::Accepted && weakPicker) {
            const QList<QUrl> chosen = weakPicker->selectedUrls();
            // Each add puts its file in front, so choosing a, b, c leaves c, b, a. `self` is
            // tested on each round because add emits signals, and a receiver could destroy this
            // object.
            for (qsizetype i = 0; i < chosen.size() && i < qsizetype(limit) && self; ++i)
                self->add(chosen[i]);
        }
        if (!self)
            return;
        if (self->m_picker == weakPicker)
            self->m_picker = nullptr;
        emit self->pickerFinished();
    });
    picker->show();
    picker->raise();
    picker->activateWindow();
}

bool DeskPocket::receive(const QMimeData& data)
{
    // Each item turns into a URL now and is added on a later turn, in order, as a loaded drop would be.
    const auto later = [this](std::optional<QUrl> url) {
        // An absent URL is posted as well, so the refusal message takes its turn among the
        // additions.
        m_executor.post(this, [this, url = std::move(url)] {
            if (url)
                add(*url);
            else
                setMessage(unusableDrop);
        });
    };
    if (data.hasUrls()) {
        const QList<QUrl> urls = data.urls();
        for (qsizetype i = 0; i < urls.size() && i < qsizetype(limit); ++i) {
            const QUrl& url = urls[i];
            // Items passed over here set no message, yet they still use up one of the 20 places
            // looked at. A web address of 5000 bytes passes this bound but fails the 4096
            // characters webURL allows, so it ends in the refusal message.
            if (url.isEmpty() || url.toEncoded().size() > maxDroppedBytes)
                continue;
            later(url.isLocalFile() ? std::optional(url) : PocketInput::webURL(absoluteText(url)));
        }
        return !urls.isEmpty();
    }
    if (!data.hasText())
        return false;
    const QByteArray text = data.text().toUtf8();
    if (!text.isEmpty() && text.size() <= maxDroppedBytes)
        later(PocketInput::webURL(QString::fromUtf8(text)));
    return true;
}

} // namespace vesk
