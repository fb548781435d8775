#include "platform/files/HomeTrash.h"

#include "platform/bundle/AppGroup.h"

#include <QFile>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

namespace platform::files {

namespace fs = std::filesystem;

namespace {

// Whether `path` is a real folder (not a link to one); sets `error` when it cannot be looked at.
bool isRealFolder(const fs::path& path, int& error)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno != ENOENT && error == 0)
            error = errno;
        return false;
    }
    return S_ISDIR(info.st_mode);
}

} // namespace

HomeTrash::HomeTrash() : m_folder(bundle::AppGroup::dataHome() + QStringLiteral("/Trash")) {}

int HomeTrash::empty() const
{
    int error = 0;
    const fs::path trash(QFile::encodeName(m_folder).toStdString());
    if (!isRealFolder(trash, error))
        return error;
    for (const char* part : {"files", "info", "expunged"}) {
        const fs::path folder = trash / part;
        if (!isRealFolder(folder, error))
            continue;
        std::error_code code;
        for (fs::directory_iterator it(folder, code), end; !code && it != end; it.increment(code)) {
            std::error_code removal;
            // remove_all deletes a link itself and does not descend through it.
            fs::remove_all(it->path(), removal);
            if (removal && error == 0)
                error = removal.value();
        }
        if (code && error == 0)
            error = code.value();
    }
    std::error_code sizes;
    fs::remove(trash / "directorysizes", sizes);
    if (sizes && error == 0)
        error = sizes.value();
    return error;
}

} // namespace platform::files
