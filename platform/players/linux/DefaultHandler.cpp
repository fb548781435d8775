// GIO first: its headers use names that Qt's keywords would rewrite.
#include <gio/gio.h>

#include "platform/players/linux/DefaultHandler.h"

#include "platform/workspace/linux/ApplicationChanges.h"

#include <QHash>

#include <mutex>

namespace platform::players {

namespace {

QString lookUp(const QStringList& types)
{
    for (const QString& type : types) {
        GAppInfo* info = g_app_info_get_default_for_type(type.toUtf8().constData(), FALSE);
        if (!info)
            continue;
        QString id = QString::fromUtf8(g_app_info_get_id(info));
        g_object_unref(info);
        if (id.endsWith(QLatin1String(".desktop")))
            id.chop(8);
        if (!id.isEmpty())
            return id;
    }
    return {};
}

} // namespace

QString defaultHandlerEntry(const QStringList& types)
{
    // GIO reads mimeapps.list and parses the handler's entry on each lookup, and the player is
    // looked up on every reading; the answers hold until GIO reports a change.
    static std::mutex mutex;
    static QHash<QStringList, QString> answers;
    static quint64 answersAt = workspace::applicationChanges();
    std::lock_guard lock(mutex);
    if (const quint64 now = workspace::applicationChanges(); now != answersAt) {
        answers.clear();
        answersAt = now;
    }
    if (const auto known = answers.constFind(types); known != answers.cend())
        return *known;
    const QString found = lookUp(types);
    answers.insert(types, found);
    return found;
}

} // namespace platform::players
