#pragma once

#include "app/tools/launcher/LauncherAction.h"

#include <QString>
#include <QUrl>

#include <variant>

namespace vesk {

// One row of the launcher's search page.
struct LauncherResult {
    // What performing the row does, with what it acts on.
    struct Answer {
        QString text; // the formatted value, copied
        bool operator==(const Answer&) const = default;
    };
    struct File {
        QUrl url;
        bool operator==(const File&) const = default;
    };
    struct App {
        QUrl url; // the application's desktop file
        bool operator==(const App&) const = default;
    };
    struct Action {
        LauncherAction action;
        bool operator==(const Action&) const = default;
    };
    struct Shortcut {
        QString name;
        bool operator==(const Shortcut&) const = default;
    };
    using Kind = std::variant<Answer, File, App, Action, Shortcut>;

    QString id; // the row's key: "answer", a path, "action-<raw value>" or "shortcut-<name>"
    QString title;
    QString detail;
    Kind kind;

    // Texts compare by canonical equivalence, kinds by case and value.
    bool operator==(const LauncherResult& other) const;
};

} // namespace vesk
