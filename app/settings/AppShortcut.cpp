/*
 * Flattens a shortcut's name to one line for display and carries the shortcut to and from its
 * stored JSON object.
 */
#include "app/settings/AppShortcut.h"

namespace vesk {

QString AppShortcut::shownName() const
{
    QString shown = name;
    for (QChar& c : shown) {
        // Swapped one for one, so "A\nB" shows as "A B" and the length stays.
        if (c.category() == QChar::Other_Control)
            c = u' ';
    }
    return shown;
}

void AppShortcut::toJson(json::Object& obj) const
{
    json::put(obj, "id", id);
    json::put(obj, "name", name);
}

AppShortcut AppShortcut::fromJson(const json::Object& obj)
{
    return AppShortcut{json::req<QString>(obj, "id"), json::req<QString>(obj, "name")};
}

} // namespace vesk
