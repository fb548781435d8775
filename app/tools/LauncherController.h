#pragma once

#include "app/tools/LauncherPage.h"

#include <QObject>
#include <QPointer>

namespace vesk {

class QuickPanelController;

// The launcher (Alt-Space): applications, files, sums, actions and clipboard history. One per
// program, made by its composition root. Main thread only.
class LauncherController final : public QObject {
    Q_OBJECT

public:
    explicit LauncherController(QObject* parent = nullptr);

    // Always keeps the notch panel weakly; the first call also takes the hot key and starts the
    // clipboard history, later calls change nothing else.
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
