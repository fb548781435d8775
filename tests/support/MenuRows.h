#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

namespace vesk::test {

// The row of `menu` or of its submenus titled `text`; none when there is no such row.
inline QAction* row(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (QAction* inner = row(*action->menu(), text))
                return inner;
    }
    return nullptr;
}

} // namespace vesk::test
