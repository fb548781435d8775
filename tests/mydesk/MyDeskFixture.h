#pragma once

// My Desk inside a real dashboard in its window, on the desk's real owners over simulated screens,
// the manual clock and the queued executor.
#include "app/dashboard/Dashboard.h"
#include "app/dashboard/DashboardPage.h"
#include "app/mydesk/DeskEditHistory.h"
#include "app/mydesk/MyDeskView.h"
#include "app/shell/DashboardWindow.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "shared/design/ViewEnvironment.h"

#include "tests/desk/DeskFixture.h"
#include "tests/support/SimulatedLauncher.h"
#include "tests/support/TestEnvironment.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

namespace vesk::test {

class MyDeskFixture : public DeskFixture {
protected:
    ~MyDeskFixture() override
    {
        window.reset();
        settle();
    }

    static platform::screens::Screen secondDisplay()
    {
        platform::screens::Screen s;
        s.id = QStringLiteral("HDMI-1");
        s.displayNumber = 2;
        s.localizedName = QStringLiteral("Studio Display");
        s.connector = QStringLiteral("HDMI-1");
        s.frame = Rect::make(1512, 0, 1920, 1080);
        s.visibleFrame = Rect::make(1512, 0, 1920, 1050);
        return s;
    }
    const platform::screens::Screen& primary() const { return screens.screens().front(); }

    // A fresh program's desk, with no dashboard.
    void install()
    {
        window.reset();
        settle();
        installDesk();
        // As the start-up does: the bar shows its window once it knows the model.
        panel->desktopBar().install(*model, *panel);
        settle();
    }

    // The dashboard on My Desk, over the desk installed (a fresh one when none is).
    MyDeskView& open(bool editing = false, DeskSurface surface = DeskSurface::music, QSize size = {1080, 760})
    {
        if (!panel)
            install();
        window.reset();
        window = std::make_unique<DashboardWindow>(*defaults, screens);
        ViewEnvironment::install(*window, &desktop);
        board = new Dashboard(
            Dashboard::Platform{clock, executor, *defaults, screens, [this] { ++settingsOpened; }, &desktop}, *model,
            *panel, *player, launcher);
        window->setCentralWidget(board);
        board->setSelectedSurface(surface);
        board->setDeskEditing(editing);
        model->select(Module::overview);
        model->setDeskPage(DeskPage::desk);
        window->resize(size);
        window->show();
        settle();
        return desk();
    }

    MyDeskView& desk() const
    {
        auto* view = board->findChild<MyDeskView*>();
        EXPECT_NE(view, nullptr);
        return *view;
    }
    DeskEditHistory& history() const { return board->history(); }

    template <typename T = QWidget>
    T* find(const QString& name) const
    {
        return board->findChild<T*>(name);
    }
    QAbstractButton* button(const QString& name) const { return find<QAbstractButton>(name); }
    bool shown(const QString& name) const
    {
        const QWidget* view = find(name);
        return view && view->isVisibleTo(window.get());
    }
    void click(const QString& name)
    {
        QAbstractButton* pressed = button(name);
        ASSERT_NE(pressed, nullptr) << name.toStdString();
        ASSERT_TRUE(pressed->isEnabled()) << name.toStdString();
        pressed->click();
        settle();
    }

    // Undoes once: true when that was the only step and the desk changed back.
    bool undoneOnce()
    {
        if (!history().canUndo())
            return false;
        desk().undo();
        settle();
        return !history().canUndo();
    }

    QImage render(const QString& name)
    {
        settle();
        QImage image = window->grab().toImage();
        image.save(renderPath(name));
        return image;
    }

    // A store key that cannot be written: a folder stands where its file goes.
    void breakKey(DesktopMusicStore::Key key)
    {
        QFile::remove(*store.file(key));
        ASSERT_TRUE(QDir().mkpath(*store.file(key)));
    }

    platform::appearance::SimulatedDesktopAppearance desktop;
    SimulatedLauncher launcherParts;
    LauncherController launcher{launcherParts.platform(clock, executor, *defaults, screens, pointer, windows)};
    std::unique_ptr<DashboardWindow> window;
    Dashboard* board = nullptr;
    int settingsOpened = 0;
};

} // namespace vesk::test
