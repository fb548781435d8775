/*
 * Holds typed settings in memory and mirrors them to one JSON file. Getters read only the map; a
 * change goes through set() or remove(), which update the map, save the whole file and then emit
 * the key. Changes made outside come back through the folder watcher into reloadFromDisk(), which
 * emits just the keys that differ. A file that exists but cannot be read blocks saving until a
 * reload succeeds.
 */
#include "platform/defaults/Defaults.h"

#include "platform/defaults/DefaultsLog.h"
#include "platform/defaults/WriteBatch.h"
#include "shared/AtomicFile.h"
#include "shared/FileError.h"
#include "shared/Json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cmath>
#include <sys/stat.h>

namespace platform::defaults {

namespace {

using vesk::json::Value;

// Indexed by the variant's alternative, so the order must follow that of Defaults::Value.
// decodeEntry() compares against the same words, and files already written hold them.
constexpr const char* typeNames[] = {"bool", "int", "double", "text", "textList", "data"};

QString configHome()
{
    const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
    // An empty or relative path is passed over for the default under the home folder.
    if (!xdg.isEmpty() && QDir::isAbsolutePath(QString::fromLocal8Bit(xdg)))
        return QString::fromLocal8Bit(xdg);
    return QDir::homePath() + QStringLiteral("/.config");
}

// Stores the type beside the value, since a JSON number alone would not tell an int from a double.
Value encodeEntry(const Defaults::Value& v)
{
    Value entry = Value::object();
    entry["type"] = typeNames[v.index()];
    std::visit(
        [&entry](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // Bytes travel wrapped in Data; decodeEntry() unwraps them again.
            if constexpr (std::is_same_v<T, QByteArray>)
                entry["value"] = vesk::json::encodeValue(vesk::json::Data{value});
            else
                entry["value"] = vesk::json::encodeValue(value);
        },
        v);
    return entry;
}

Defaults::Value decodeEntry(const Value& entry)
{
    const auto type = vesk::json::req<QString>(entry, "type").toStdString();
    if (!entry.contains("value"))
        vesk::json::fail("missing value");
    const Value& v = entry["value"];
    if (type == "bool")
        return vesk::json::decodeValue<bool>(v);
    if (type == "int")
        return vesk::json::decodeValue<qint64>(v);
    if (type == "double")
        return vesk::json::decodeValue<double>(v);
    if (type == "text")
        return vesk::json::decodeValue<QString>(v);
    if (type == "textList")
        return vesk::json::decodeValue<QStringList>(v);
    if (type == "data")
        return vesk::json::decodeValue<vesk::json::Data>(v).bytes;
    vesk::json::fail("unknown type");
}

// The file's values, or absent when it is corrupt.
std::optional<std::map<QString, Defaults::Value>> decodeFile(const QByteArray& bytes)
{
    auto root = vesk::json::parse(bytes);
    if (!root || !root->is_object())
        return std::nullopt;
    std::map<QString, Defaults::Value> values;
    // One entry that throws rejects the whole file, so a part of it is never taken for the
    // settings.
    try {
        for (const auto& [key, entry] : root->items())
            values.emplace(QString::fromStdString(key), decodeEntry(entry));
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return values;
}

} // namespace

Defaults::Defaults(QString filePath, QObject* parent) : QObject(parent), m_path(std::move(filePath))
{
    // The folder is the user's alone, whatever the umask.
    const QString folder = QFileInfo(m_path).absolutePath();
    // The folder has to exist before the watcher below can take it.
    QDir().mkpath(folder);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    load();
    // An outside writer replaces the file, so the folder is what stays watched.
    m_watcher.addPath(QFileInfo(m_path).absolutePath());
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &Defaults::reloadFromDisk);
}

QString Defaults::standardPath(const QString& bundleIdentifier)
{
    return configHome() + u'/' + bundleIdentifier + QStringLiteral("/defaults.json");
}

std::unique_ptr<Defaults> Defaults::standard(const QString& bundleIdentifier)
{
    return std::make_unique<Defaults>(standardPath(bundleIdentifier));
}

std::unique_ptr<Defaults> Defaults::isolated(const QString& folder)
{
    return std::make_unique<Defaults>(folder + QStringLiteral("/defaults.json"));
}

// A missing file leaves the store empty and writable. A read error other than the size limit
// leaves it empty but blocks saving. A file that is too large or does not decode is moved aside,
// and the store starts afresh.
void Defaults::load()
{
    vesk::AtomicFile::sweepTemporaries(m_path);
    std::optional<QByteArray> bytes;
    try {
        bytes = vesk::AtomicFile::read(m_path);
        if (!bytes)
            return;
    } catch (const vesk::FileError& error) {
        // A file that is too large goes on with `bytes` empty, past the decoding and down to the
        // move.
        if (error.code() != vesk::FileError::Code::tooLarge) {
            // Only a missing file is an empty store; this one is kept as it is and never written over.
            m_unreadable = true;
            qCWarning(lcDefaults) << "settings file could not be read and is left as it is:" << m_path
                                  << error.message();
            return;
        }
    }
    if (bytes) {
        if (auto values = decodeFile(*bytes)) {
            m_values = std::move(*values);
            return;
        }
    }
    // Keep what cannot be read beside the store and start empty.
    m_corruptCopy = vesk::AtomicFile::moveAside(m_path);
    qCWarning(lcDefaults) << "settings file could not be read and was moved aside:" << m_corruptCopy;
}

void Defaults::reloadFromDisk()
{
    std::optional<QByteArray> bytes;
    try {
        bytes = vesk::AtomicFile::read(m_path);
    } catch (const vesk::FileError&) {
        return; // still unreadable, or grown past the cap: what is held stays
    }
    // Stays empty when the file is gone, so every held key then counts as removed.
    std::map<QString, Value> fresh;
    if (bytes) {
        auto values = decodeFile(*bytes);
        if (!values)
            return; // a half-written outside file; the next change brings the whole one
        fresh = std::move(*values);
    }
    // Cleared before the comparison, so that a file equal to what is held also lifts the block on
    // saving.
    m_unreadable = false; // readable again (or gone): the file holds the settings once more
    if (fresh == m_values)
        return;
    // New and altered keys come first, then removed ones: with a=1, b=2 held and b=3, c=4 in the
    // file, the list is b, c, a.
    QStringList touched;
    for (const auto& [key, value] : fresh)
        if (auto it = m_values.find(key); it == m_values.end() || it->second != value)
            touched << key;
    for (const auto& [key, value] : m_values)
        if (!fresh.contains(key))
            touched << key;
    // Swapped in before any signal, so a slot reads the new values for all keys, not just its own.
    m_values = std::move(fresh);
    for (const auto& key : touched)
        emit changed(key);
}

void Defaults::save()
{
    // Values set meanwhile live in memory only, and the next successful reload replaces them with
    // the file's.
    if (m_unreadable)
        return; // the file on disk is the user's, not ours to replace
    if (WriteBatch::holding()) {
        // Written whole once the batch ends, with every value set until then.
        WriteBatch::defer(*this, [this] { save(); });
        return;
    }
    vesk::json::Value root = vesk::json::Value::object();
    for (const auto& [key, value] : m_values)
        root[key.toStdString()] = encodeEntry(value);
    // A failed write is only logged. The map keeps the change, and the next save tries again with
    // everything.
    try {
        vesk::AtomicFile::write(m_path, vesk::json::writePretty(root));
    } catch (const vesk::FileError& error) {
        qCWarning(lcDefaults) << "settings could not be saved:" << error.message();
    }
}

void Defaults::set(const QString& key, Value value)
{
    if (const auto* d = std::get_if<double>(&value); d && !std::isfinite(*d))
        return; // the file cannot hold it, and a reader could never get it back
    // Equal means the same type too: an int 1 over a double 1.0 is a change, is saved and is told.
    if (auto it = m_values.find(key); it != m_values.end() && it->second == value)
        return;
    m_values.insert_or_assign(key, std::move(value));
    save();
    emit changed(key);
}

// Copies the value of `key` to a second key, "theme" to "theme-unreadable" for example, and leaves
// the original in place. False when there is nothing to copy or a copy exists already, so the
// first one kept is not overwritten.
bool Defaults::keepUnreadable(const QString& key)
{
    const auto it = m_values.find(key);
    const QString copy = key + QStringLiteral("-unreadable");
    if (it == m_values.end() || m_values.contains(copy))
        return false;
    qCInfo(lcDefaults) << "a stored value could not be read and was kept under" << copy;
    set(copy, it->second);
    return true;
}

// No conversion between types: an int read through real() gives none, just as a missing key does.
// type() tells the two apart.
template <typename T>
std::optional<T> Defaults::get(const QString& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    if (const auto* v = std::get_if<T>(&it->second))
        return *v;
    return std::nullopt;
}

bool Defaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

std::optional<Defaults::Type> Defaults::type(const QString& key) const
{
    const auto it = m_values.find(key);
    if (it == m_values.end())
        return std::nullopt;
    // Relies on Type listing its values in the order of the variant's alternatives.
    return static_cast<Type>(it->second.index());
}

std::optional<bool> Defaults::boolean(const QString& key) const
{
    return get<bool>(key);
}
std::optional<qint64> Defaults::integer(const QString& key) const
{
    return get<qint64>(key);
}
std::optional<double> Defaults::real(const QString& key) const
{
    return get<double>(key);
}
std::optional<QString> Defaults::text(const QString& key) const
{
    return get<QString>(key);
}
std::optional<QStringList> Defaults::textList(const QString& key) const
{
    return get<QStringList>(key);
}
std::optional<QByteArray> Defaults::data(const QString& key) const
{
    return get<QByteArray>(key);
}

// In these setters the parameter's type picks the alternative, and with it the type written to the
// file and the getter that can read it back.
void Defaults::setBoolean(const QString& key, bool value)
{
    set(key, value);
}
void Defaults::setInteger(const QString& key, qint64 value)
{
    set(key, value);
}
void Defaults::setReal(const QString& key, double value)
{
    set(key, value);
}
void Defaults::setText(const QString& key, const QString& value)
{
    set(key, value);
}
void Defaults::setTextList(const QString& key, const QStringList& value)
{
    set(key, value);
}
void Defaults::setData(const QString& key, const QByteArray& value)
{
    set(key, value);
}

void Defaults::remove(const QString& key)
{
    // Removing an absent key neither writes the file nor tells anyone.
    if (m_values.erase(key) == 0)
        return;
    save();
    emit changed(key);
}

} // namespace platform::defaults
