/*
 * Loads and saves the list of placed widgets as one JSON file. Neither direction lets a file error
 * out: loading falls back to an empty list and saving returns false, each with a warning in the
 * host's log.
 */
#include "platform/widgets/host/WidgetStore.h"

#include "platform/widgets/host/HostLog.h"
#include "shared/AtomicFile.h"
#include "shared/FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform::widgets {

namespace {

// The file's top level: an object whose "widgets" key holds the list.
struct StoreFile {
    std::vector<PlacedWidget> widgets;

    void toJson(vesk::json::Object& obj) const { vesk::json::put(obj, "widgets", widgets); }
    static StoreFile fromJson(const vesk::json::Object& obj)
    {
        return {vesk::json::req<std::vector<PlacedWidget>>(obj, "widgets")};
    }
};

} // namespace

WidgetStore::WidgetStore(QString path) : m_path(std::move(path)) {}

QString WidgetStore::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/gr.marovin.vesk.widget/widgets.json");
}

std::vector<PlacedWidget> WidgetStore::load()
{
    std::optional<QByteArray> bytes;
    try {
        bytes = vesk::AtomicFile::read(m_path);
    } catch (const vesk::FileError& error) {
        qCWarning(hostLog) << "The widgets could not be read:" << error.what();
        return {};
    }
    // No bytes and no error gives an empty list without a warning.
    if (!bytes)
        return {};
    if (auto file = vesk::decode<StoreFile>(*bytes))
        return std::move(file->widgets);
    // Kept for the user before the empty list replaces it.
    const QString copy = m_path + QStringLiteral("-unreadable");
    // QFile::copy does not overwrite, so an earlier copy has to go first; the newest undecodable
    // file is the one kept.
    QFile::remove(copy);
    QFile::copy(m_path, copy);
    qCWarning(hostLog) << "The widgets file does not decode; it is kept as" << copy;
    return {};
}

bool WidgetStore::save(const std::vector<PlacedWidget>& widgets)
{
    // The directory may not exist yet, and the write needs it.
    QDir().mkpath(QFileInfo(m_path).path());
    try {
        vesk::AtomicFile::write(m_path, vesk::encodePretty(StoreFile{widgets}));
        return true;
    } catch (const std::exception& error) {
        qCWarning(hostLog) << "The widgets could not be saved:" << error.what();
        return false;
    }
}

} // namespace platform::widgets
