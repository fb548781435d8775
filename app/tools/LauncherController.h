#pragma once

#include "app/tools/LauncherPage.h"

#include <QObject>
#include <QPointer>

namespace vesk {

class QuickPanelController;

// The launcher's state: the page it is on, its query, and the notch panel it was installed on. It
// has no window, hot key or results yet. One per program, made by its composition root. Main
// thread only.
class LauncherController final : public QObject {
    Q_OBJECT

public:
    explicit LauncherController(QObject* parent = nullptr);

    // Keeps the notch panel weakly and marks the launcher installed.
    void install(QuickPanelController& panel);
    QuickPanelController* panel() const;
    bool installed() const { return m_installed; }

    // Opens the launcher on `page` with an empty query.
    void show(LauncherPage page);
    LauncherPage page() const { return m_page; }
    const QString& query() const { return m_query; }

signals:
    void pageChanged();

private:
    QPointer<QuickPanelController> m_panel;
    bool m_installed = false;
    LauncherPage m_page = LauncherPage::search;
    QString m_query;
};

} // namespace vesk
