#pragma once

#include "app/tools/LauncherPage.h"

#include <QObject>
#include <QPointer>

namespace vesk {

class QuickPanelController;

// The launcher's state: the page it was last opened on, and the notch panel it was installed on. It
// has no window, hot key, query or results yet. One per program, made by its composition root. Main
// thread only.
class LauncherController final : public QObject {
    Q_OBJECT

public:
    // There is no window yet: the controls that open it stay disabled.
    static constexpr bool available = false;

    explicit LauncherController(QObject* parent = nullptr);

    // Keeps the notch panel weakly.
    void install(QuickPanelController& panel);
    QuickPanelController* panel() const;

    // Opens the launcher on `page`; with no window yet, only the page is kept.
    void show(LauncherPage page);
    LauncherPage page() const { return m_page; }

signals:
    void pageChanged();

private:
    QPointer<QuickPanelController> m_panel;
    LauncherPage m_page = LauncherPage::search;
};

} // namespace vesk
