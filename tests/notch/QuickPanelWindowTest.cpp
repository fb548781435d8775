// The panel window's frame rule and key flag, the hosting view's tracking and drop rules, and what
// a drag offers Pocket.
#include "app/notch/QuickPanelHostingView.h"
#include "app/notch/QuickPanelWindow.h"
#include "app/tools/pocket/PocketInput.h"
#include "platform/defaults/Defaults.h"
#include "platform/screens/SimulatedScreens.h"

#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QEnterEvent>
#include <QMimeData>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::screens::SimulatedScreens;

struct PanelWindow : ::testing::Test {
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    SimulatedScreens screens{*defaults};

    PanelWindow()
    {
        auto display = SimulatedScreens::builtInDisplay();
        display.visibleFrame = Rect::make(0, 0, 1512, 950); // a 32-point top panel
        screens.setDisplays({display});
    }
};

TEST_F(PanelWindow, OnlyAnExplicitFrameMayOverlapTheTopPanel)
{
    struct Case {
        const char* what;
        bool explicitFrame;
        Rect proposed;
        Rect kept;
    };
    const std::vector<Case> cases{
        {"explicit, over the top panel", true, Rect::make(600, 930, 300, 52), Rect::make(600, 930, 300, 52)},
        {"constrained, over the top panel", false, Rect::make(600, 930, 300, 52), Rect::make(600, 898, 300, 52)},
        {"constrained, already below it", false, Rect::make(600, 700, 300, 200), Rect::make(600, 700, 300, 200)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QuickPanelWindow window(screens, QStringLiteral("Tallowmere Notch"));
        window.usesExplicitFrame = c.explicitFrame;
        window.setFrame(c.proposed);
        EXPECT_EQ(window.frame(), c.kept);
        EXPECT_EQ(QRectF(window.geometry()), screens.space().toQt(c.kept));
    }
}

TEST_F(PanelWindow, AWindowThatMayNotBeKeyRefusesTheFocus)
{
    QuickPanelWindow window(screens, QStringLiteral("Tallowmere Notch"));
    EXPECT_TRUE(window.canBecomeKeyWindow());
    window.setAllowsKey(false);
    EXPECT_FALSE(window.canBecomeKeyWindow());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    EXPECT_FALSE(window.canBecomeMainWindow());
}

TEST_F(PanelWindow, TheHostingViewTracksOnlyWhileToldAndRefusesDropsWithoutAReceiver)
{
    QuickPanelHostingView view(new QWidget);
    EXPECT_FALSE(view.tracksPointer());
    std::vector<bool> reports;
    view.setPointerChanged([&reports](bool inside) { reports.push_back(inside); });
    view.setPointerChanged([&reports](bool inside) { reports.push_back(!inside); });
    EXPECT_TRUE(view.tracksPointer());
    QEnterEvent enterView(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&view, &enterView);
    EXPECT_EQ(reports, std::vector<bool>{false}) << "only the callback set last hears the pointer";
    view.setPointerChanged(nullptr);
    EXPECT_FALSE(view.tracksPointer());
    QCoreApplication::sendEvent(&view, &enterView);
    EXPECT_EQ(reports.size(), 1u);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    bool entered = false;
    view.dragEntered = [&entered] { entered = true; };
    QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &enter);
    EXPECT_FALSE(enter.isAccepted());
    EXPECT_FALSE(entered);
}

TEST(PocketInputTest, FilesAndLinksFirstThenOneWebLinkFromTheText)
{
    struct Case {
        const char* what;
        int files;
        QString text;
        std::vector<QUrl> expected;
    };
    const QUrl link(QStringLiteral("https://example.org/a?b=c"));
    std::vector<QUrl> first20;
    for (int i = 0; i < 20; ++i)
        first20.push_back(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1").arg(i)));
    const std::vector<Case> cases{
        {"25 files keep the first 20", 25, {}, first20},
        {"files win over text", 1, link.toString(), {first20.front()}},
        {"a web link as the whole text", 0, QStringLiteral("\n ") + link.toString() + QStringLiteral(" "), {link}},
        {"text around a link is no link", 0, QStringLiteral("see ") + link.toString(), {}},
        {"another scheme in text", 0, QStringLiteral("javascript:alert(1)"), {}},
        {"a host is needed", 0, QStringLiteral("https://"), {}},
        {"no user or password", 0, QStringLiteral("https://me:secret@example.org/"), {}},
        {"at most 4096 characters", 0, QStringLiteral("https://example.org/") + QString(4077, QLatin1Char('a')), {}},
        {"4096 characters", 0, QStringLiteral("https://example.org/") + QString(4076, QLatin1Char('a')),
            {QUrl(QStringLiteral("https://example.org/") + QString(4076, QLatin1Char('a')))}},
        {"nothing", 0, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QMimeData data;
        QList<QUrl> urls;
        for (int i = 0; i < c.files; ++i)
            urls.push_back(QUrl::fromLocalFile(QStringLiteral("/tmp/f%1").arg(i)));
        if (!urls.empty())
            data.setUrls(urls);
        if (!c.text.isEmpty())
            data.setText(c.text);
        EXPECT_EQ(PocketInput::urls(data), c.expected);
    }
}

} // namespace
} // namespace vesk::test
