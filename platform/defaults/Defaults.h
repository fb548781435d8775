#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace platform::defaults {

// The typed settings store of one program: $XDG_CONFIG_HOME/<bundle id>/defaults.json. Every value
// keeps its type across restarts; a getter of another type reads absent.
class Defaults final : public QObject {
    Q_OBJECT

public:
    enum class Type { boolean, integer, real, text, textList, data };
    using Value = std::variant<bool, qint64, double, QString, QStringList, QByteArray>;

    // The store of a file; it is re-read when another process replaces it.
    explicit Defaults(QString filePath, QObject* parent = nullptr);

    // The running program's own store.
    static std::unique_ptr<Defaults> standard(const QString& bundleIdentifier);
    // A store in its own domain under the given folder, for tests.
    static std::unique_ptr<Defaults> isolated(const QString& folder);
    static QString standardPath(const QString& bundleIdentifier);

    bool contains(const QString& key) const;
    std::optional<Type> type(const QString& key) const;

    std::optional<bool> boolean(const QString& key) const;
    std::optional<qint64> integer(const QString& key) const;
    std::optional<double> real(const QString& key) const;
    std::optional<QString> text(const QString& key) const;
    std::optional<QStringList> textList(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    void setBoolean(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setReal(const QString& key, double value);
    void setText(const QString& key, const QString& value);
    void setTextList(const QString& key, const QStringList& value);
    void setData(const QString& key, const QByteArray& value);
    void remove(const QString& key);
    // A value under `key` that its reader could not decode is copied once to "<key>-unreadable",
    // with one log line, so that the next write under `key` loses nothing. Gives whether it copied.
    bool keepUnreadable(const QString& key);

    QString filePath() const { return m_path; }
    // Where a corrupt file was moved aside, when one was.
    QString corruptCopy() const { return m_corruptCopy; }

signals:
    void changed(const QString& key);

private:
    void set(const QString& key, Value value);
    void load();
    void save();
    void reloadFromDisk();
    template <typename T>
    std::optional<T> get(const QString& key) const;

    QString m_path;
    QString m_corruptCopy;
    std::map<QString, Value> m_values;
    bool m_unreadable = false; // the file exists but could not be read; it is never written over
    QFileSystemWatcher m_watcher;
};

} // namespace platform::defaults
