#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <memory>
#include <stop_token>
#include <vector>

namespace platform::search {

// The names of the files and folders in the user's home, for finding files by name. Gathered off
// the main thread by a bounded walk that follows no links and enters no hidden folder and no
// "node_modules"; searched by the one folded comparison; ordered by last use.
class HomeNames final {
public:
    struct Limits {
        std::size_t entries = 100000;
        double seconds = 2.0;
    };

    // Walks `home` until done, a limit is reached or `stop` is requested; a folder that cannot be
    // listed adds nothing. Reads "recently-used.xbel" from `dataHome` for the visits.
    static std::shared_ptr<const HomeNames> gather(
        const QString& home, const QString& dataHome, Limits limits, std::stop_token stop = {});

    std::size_t size() const { return m_entries.size(); }
    const QString& home() const { return m_home; }

    // The paths whose name holds `text` (ignoring case and diacritics), most recently used first
    // (the newer of the last visit and the modification time), at most `limit` of them. The text is
    // only compared. Safe on any thread.
    std::vector<QString> find(const QString& text, std::size_t limit, std::stop_token stop = {}) const;

private:
    struct Entry {
        std::int32_t parent; // index of the folder entry, -1 for the home itself
        QString name;
        QString folded;
    };

    QString path(std::size_t index) const;

    QString m_home;
    std::vector<Entry> m_entries;
    std::vector<std::pair<QString, QDateTime>> m_visits; // path, last visit; sorted by path
};

} // namespace platform::search
