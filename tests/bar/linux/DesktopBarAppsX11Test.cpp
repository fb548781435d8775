// The bar's apps module over a real desktop: xterm windows on a private X server with openbox,
// told by desktop entries in a private data folder. The checks run in a child process on Qt's xcb
// platform.
#include "app/bar/DesktopBarController.h"
#include "app/notch/QuickPanelController.h"
#include "platform/screens/linux/LinuxPointer.h"
#include "platform/screens/linux/LinuxScreens.h"
#include "platform/screens/VirtualNotch.h"
#include "platform/wake/Wake.h"
#include "platform/windows/linux/LinuxWindows.h"
#include "platform/windows/linux/X11ClientWindows.h"
#include "platform/windows/linux/X11DesktopWatch.h"
#include "platform/workspace/WindowApplications.h"
#include "platform/workspace/linux/GioWorkspace.h"

#include "tests/shell/model/ModelFixture.h"
#include "tests/support/TestServers.h"
#include "tests/support/XWindows.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace vesk::test {
namespace {

// The managed windows whose WM_CLASS class is `wmClass`, by wmctrl's list.
std::vector<WId> windowsOfClass(const QString& wmClass)
{
    QString out;
    runXClient(QStringLiteral("wmctrl"), {QStringLiteral("-l"), QStringLiteral("-x")}, &out);
    std::vector<WId> ids;
    // simplified() folds the padding between columns into single spaces, so the class is field 2
    // on each line. The dot in the comparison ties the match to the whole class name after the
    // instance; a longer name that merely ends in the same letters does not count.
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        if (fields.size() > 2 && fields[2].endsWith(QLatin1Char('.') + wmClass))
            ids.push_back(fields[0].toULongLong(nullptr, 16));
    }
    return ids;
}

// `extra` is written as it stands and may be empty. The file is flushed and closed when `entry`
// goes out of scope, so the entry is complete on return. A failed ASSERT_TRUE leaves only this
// helper, not the test that called it.
void writeEntry(const QString& folder, const QString& file, const QString& name, const QString& extra)
{
    QFile entry(folder + QLatin1Char('/') + file);
    ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
    entry.write(
        QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=xterm\n%2\n").arg(name, extra).toUtf8());
}

class BarAppsOnX11 : public ModelFixture {
protected:
    // Runs in the parent process: it brings up the display, the window manager and the desktop
    // entries, then has the test run again in a child. `display` and `data` are locals, so both
    // last only until runInDisplayChild() has returned.
    void runOnDisplay()
    {
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1280x800")))
            GTEST_SKIP() << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        // A data folder of the system's kind: the test environment moves only the user's folders.
        QTemporaryDir data;
        ASSERT_TRUE(data.isValid());
        const QString applications = data.path() + QStringLiteral("/applications");
        ASSERT_TRUE(QDir().mkpath(applications));
        // The two entries are found by different routes. Alpha names its window class in
        // StartupWMClass; Beta has no such line, and its file name vesk-beta equals the instance
        // name its terminal is started with.
        writeEntry(applications, QStringLiteral("vesk-alpha.desktop"), QStringLiteral("Alpha Term"),
            QStringLiteral("StartupWMClass=VeskAlpha"));
        writeEntry(applications, QStringLiteral("vesk-beta.desktop"), QStringLiteral("Beta Term"), QString());
        QProcessEnvironment extra;
        // The private folder comes first, so its entries win over system entries of the same name.
        extra.insert(QStringLiteral("XDG_DATA_DIRS"), data.path() + QStringLiteral(":/usr/local/share:/usr/share"));
        runInDisplayChild(display, extra);
    }

    void SetUp() override
    {
        // The parent only starts the child, so it needs neither the model nor the panel.
        // TearDown() still runs there and finds empty pointers and processes that were never
        // started.
        if (!isDisplayChild())
            return;
        if (QStandardPaths::findExecutable(QStringLiteral("xterm")).isEmpty())
            GTEST_SKIP() << "xterm is not installed";
        running = std::make_unique<platform::workspace::WindowApplications>(watch, workspace);
        // Settings and configuration are written before the model and the panel are made, so both
        // find them from the start.
        defaults->setText(platform::screens::VirtualNotch::settingKey(), platform::screens::VirtualNotch::noScreen());
        DesktopBarConfiguration c;
        c.enabled = true;
        c.modules = {DesktopBarModule::apps};
        defaults->setData(DesktopBarController::key, encode(c));
        make();
        // The platform is filled in by position, with nullptr for services this test does without;
        // a field added in the middle would shift the ones after it. It takes `running` as a plain
        // pointer, so that object is made first and must outlive the panel.
        panel = std::make_unique<QuickPanelController>(
            QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake,
                [] {
                    QPixmap image(16, 16);
                    image.fill(Qt::black);
                    return QIcon(image);
                },
                &workspace, nullptr, nullptr, nullptr, nullptr, nullptr, &watch, nullptr, running.get()});
        // Checked at once, because without the watch the test would only fail much later, in a
        // wait that runs out.
        ASSERT_TRUE(watch.listening());
        panel->desktopBar().install(*model, *panel);
        settle();
    }

    void TearDown() override
    {
        // The panel goes first, as it still holds the plain pointer to `running`. The terminals
        // are stopped here even when a check failed halfway, so none is left behind.
        panel.reset();
        running.reset();
        for (QProcess* term : {&alpha, &beta})
            if (term->state() != QProcess::NotRunning) {
                term->kill();
                term->waitForFinished(5000);
            }
    }

    DesktopBarController& bar() const { return panel->desktopBar(); }

    std::vector<QString> shown() const
    {
        std::vector<QString> out;
        for (const DesktopBarApp& app : bar().apps())
            out.push_back(app.name);
        return out;
    }

    // The order of these members matters: `pointer` is built from `screens` and `watch` from
    // `clientWindows`, so each must be declared after what it uses. They are also destroyed in
    // reverse, users first.
    platform::screens::LinuxScreens screens{*defaults};
    platform::windows::LinuxWindows windows;
    platform::screens::LinuxPointer pointer{screens};
    platform::wake::SimulatedWake wake;
    platform::windows::X11ClientWindows clientWindows;
    platform::windows::X11DesktopWatch watch{clientWindows};
    platform::workspace::GioWorkspace workspace;
    std::unique_ptr<platform::workspace::WindowApplications> running;
    std::unique_ptr<QuickPanelController> panel;
    QProcess alpha;
    QProcess beta;
};

} // namespace

TEST_F(BarAppsOnX11, TerminalsShowAsTilesComeForwardAndLeave)
{
    if (!isDisplayChild())
        return runOnDisplay();
    // `cat` waits for input without end, which keeps the terminal open until it is killed.
    beta.start(QStringLiteral("xterm"),
        {QStringLiteral("-class"), QStringLiteral("VeskBeta"), QStringLiteral("-name"), QStringLiteral("vesk-beta"),
            QStringLiteral("-e"), QStringLiteral("cat")});
    alpha.start(QStringLiteral("xterm"),
        {QStringLiteral("-class"), QStringLiteral("VeskAlpha"), QStringLiteral("-e"), QStringLiteral("cat")});
    // The tiles must settle in this order although Beta's terminal is started first. The choice of
    // tile below relies on it: index 0 is Alpha, index 1 Beta.
    const std::vector<QString> both{QStringLiteral("Alpha Term"), QStringLiteral("Beta Term")};
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown() == both; }, 15000))
        << QStringList(shown().begin(), shown().end()).join(",").toStdString();
    for (const DesktopBarApp& app : bar().apps()) {
        EXPECT_TRUE(app.isRunning);
        EXPECT_FALSE(app.isPinned);
    }

    const auto alphaWindows = windowsOfClass(QStringLiteral("VeskAlpha"));
    const auto betaWindows = windowsOfClass(QStringLiteral("VeskBeta"));
    ASSERT_EQ(alphaWindows.size(), 1u);
    ASSERT_EQ(betaWindows.size(), 1u);
    // Whichever came last has the focus; the other one is brought forward.
    const bool alphaActive = activeWindow() == alphaWindows.front();
    // Copied rather than referenced, because the bar's list can change while the windows are being
    // activated.
    const DesktopBarApp target = bar().apps()[alphaActive ? 1 : 0];
    const WId targetWindow = alphaActive ? betaWindows.front() : alphaWindows.front();
    bar().activate(target);
    ASSERT_TRUE(QTest::qWaitFor([&] { return activeWindow() == targetWindow; }, 10000));
    // The bar learns of the new active window only after the X server has it, so this is a wait of
    // its own. The size is tested first to keep the index within the list if it changes meanwhile.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& apps = bar().apps();
            return apps.size() == 2 && apps[alphaActive ? 1 : 0].isFrontmost;
        },
        10000));
    EXPECT_EQ(bar().issue(), std::nullopt);
    // No second terminal was started: each class still has its one window.
    EXPECT_EQ(windowsOfClass(QStringLiteral("VeskAlpha")).size(), 1u);
    EXPECT_EQ(windowsOfClass(QStringLiteral("VeskBeta")).size(), 1u);

    // Killing the terminal takes its window with it. Alpha is not pinned, so its tile must go too,
    // while Beta's stays.
    alpha.kill();
    alpha.waitForFinished(5000);
    const std::vector<QString> left{QStringLiteral("Beta Term")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == left; }, 10000)) << shown().size();
}

} // namespace vesk::test
