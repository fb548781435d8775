#pragma once

// The dashboard in its window, on the shell's simulated backends: a scripted desktop for the scheme
// and motion, a count of the Settings window's openings, and the page's pieces by name.
#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardPage.h"
#include "app/shell/DashboardWindow.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "shared/design/ViewEnvironment.h"
#include "tests/shell/app/ShellFixture.h"
#include "tests/shared/design/ViewRender.h"

#include <QApplication>

namespace vesk::test {

class DashboardFixture : public ShellFixture {
protected:
    DashboardFixture()
    {
        window = std::make_unique<DashboardWindow>(*defaults, screens);
        environment = &ViewEnvironment::install(*window, &desktop);
        dashboard = new Dashboard(
            Dashboard::Platform{clock, executor, *defaults, screens, [this] { ++settingsOpened; }, &desktop}, *model,
            *panel, *player, launcher);
        window->setCentralWidget(dashboard);
    }

    ~DashboardFixture() override
    {
        window.reset();
        settle();
    }

    void show()
    {
        window->show();
        settle();
    }

    // Selects in the model as the Instruments menu does, and lets the page follow.
    void open(DeskPage page, Module module)
    {
        model->select(module);
        model->setDeskPage(page);
        settle();
    }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return dashboard->findChild<T*>(name);
    }

    bool shown(const QString& name) const
    {
        const QWidget* view = find(name);
        return view && view->isVisibleTo(window.get());
    }

    platform::appearance::SimulatedDesktopAppearance desktop;
    std::unique_ptr<DashboardWindow> window;
    ViewEnvironment* environment = nullptr;
    Dashboard* dashboard = nullptr;
    int settingsOpened = 0;
};

inline QString schemeName(ColorScheme scheme)
{
    return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light");
}

} // namespace vesk::test
