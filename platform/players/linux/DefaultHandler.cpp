// GIO first: its headers use names that Qt's keywords would rewrite.
#include <gio/gio.h>

#include "platform/players/linux/DefaultHandler.h"

namespace platform::players {

QString defaultHandlerEntry(const QStringList& types)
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

} // namespace platform::players
