#pragma once

#include <QIcon>
#include <QObject>
#include <QString>

#include <vector>

namespace platform::workspace {

// One application that runs with a window in the taskbar, told by its installed desktop entry.
struct RunningApplication {
    QString id;   // the desktop-file id
    QString name; // its entry's name in the user's language
    bool active = false;

    bool operator==(const RunningApplication&) const = default;
};

// The applications running with a window the taskbar lists, one per desktop-file id, in the order
// their first windows were listed. Main thread only.
class RunningApplications : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    virtual std::vector<RunningApplication> applications() const = 0;
    // The icon a running application shows: its entry's from the icon theme, else its window's own;
    // null when it has neither or does not run.
    virtual QIcon icon(const QString& id) const = 0;
    // Brings the application's top-most window forward; false when it has no window.
    virtual bool activate(const QString& id) = 0;

signals:
    // The list or the active application changed.
    void applicationsChanged();
};

} // namespace platform::workspace
