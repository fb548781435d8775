#pragma once

#include "platform/widgets/host/PlacedWidget.h"

#include <QString>

#include <vector>

namespace platform::widgets {

// The placed widgets in $XDG_CONFIG_HOME/gr.marovin.vesk.widget/widgets.json, written atomically.
// A file that does not decode is copied once to "widgets.json-unreadable" and read as empty.
class WidgetStore final {
public:
    explicit WidgetStore(QString path);
    // The host's own file.
    static QString defaultPath();

    const QString& path() const { return m_path; }
    std::vector<PlacedWidget> load();
    // False, with one log line, when the file cannot be written.
    bool save(const std::vector<PlacedWidget>& widgets);

private:
    QString m_path;
};

} // namespace platform::widgets
