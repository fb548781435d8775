#pragma once

#include <QAction>
#include <QMenu>
#include <QString>

namespace vesk::test {

// The title as a menu shows it: "&&" reads as "&", and a lone "&" marks a mnemonic and is not shown.
inline QString shownText(const QAction& action)
{
    const QString text = action.text();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The row of `menu` or of its submenus showing `text`; none when there is no such row.
inline QAction* row(QMenu& menu, const QString& text)
{
    for (QAction* action : menu.actions()) {
        if (shownText(*action) == text)
            return action;
        if (action->menu())
            if (QAction* inner = row(*action->menu(), text))
                return inner;
    }
    return nullptr;
}

} // namespace vesk::test
