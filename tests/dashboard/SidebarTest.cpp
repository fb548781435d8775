/*
 * Checks the sidebar in two layers: a single row alone in a bare window, and the whole column
 * inside a running dashboard. Looks are judged by drawing a widget into an image and comparing
 * chosen pixels with the palette within a small distance, so the sample points depend on the row's
 * geometry. Behaviour is driven by clicks, after which the model, the panel or the row itself is
 * read. The last test switches the launcher's key off and on, and expects both the hint and its
 * pixels to follow.
 */
#include "tests/dashboard/DashboardFixture.h"

#include "app/dashboard/DashboardSidebar.h"
#include "app/dashboard/PlainButton.h"
#include "app/dashboard/SidebarItem.h"
#include "shared/design/FinishPalette.h"

#include <QEnterEvent>
#include <QSignalSpy>
#include <QTest>

namespace vesk::test {
namespace {

// Draws twelve pictures: three states in two finishes and two schemes. Each is checked for its
// fill, its ink and whether the title was drawn at all.
TEST(SidebarItemLook, ItsThreeStatesInBothFinishesAndSchemes)
{
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            Host host(finish, scheme);
            const QColor ground = Finish::base(scheme);
            enum State { selected, hovered, plain };
            for (State state : {selected, hovered, plain}) {
                auto* item = new SidebarItem(QStringLiteral("Library"), QStringLiteral("square.grid.2x2"),
                    QStringLiteral("sidebar-library"), &host.window);
                item->resize(156, SidebarItem::rowHeight);
                item->setSelected(state == selected);
                if (state != plain) {
                    // The pointer rests on it; a current entry keeps its active fill.
                    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
                    // sendEvent delivers the event before it returns, so the hover is in place
                    // when the row is drawn and no event loop has to run.
                    QCoreApplication::sendEvent(item, &enter);
                }
                const QString name = QStringLiteral("dashboard-sidebar-item-%1-%2-%3")
                                         .arg(QString::fromLatin1(state == selected ? "selected"
                                                      : state == hovered            ? "hovered"
                                                                                    : "plain"),
                                             rawText(finish), schemeName(scheme));
                const QImage image = render(*item, name, ground);
                // The selected state is tested first because that row has had the pointer enter it
                // too, and its active fill must win over the hover fill. A plain row has no fill,
                // so the window's ground shows through.
                const QColor fill = state == selected ? activeFill(finish, scheme)
                    : state == hovered                ? Finish::surface(scheme)
                                                      : ground;
                const QColor ink = state == selected ? activeInk(finish, scheme) : Finish::text(scheme);
                // Inside the rounded ground, right of the title.
                EXPECT_LE(distance(image.pixelColor(150, 16), fill), 3) << name.toStdString();
                EXPECT_EQ(item->ink(), ink) << name.toStdString();
                // Some of the title's pixels are in the ink.
                int inked = 0;
                // Counts the matching pixels among 63 columns by 16 rows. The distance is generous
                // because smoothing blends the edges of the letters with the fill, and more than
                // 10 matches are enough to prove that a title is there.
                for (int x = 37; x < 100; ++x)
                    for (int y = 8; y < 24; ++y)
                        inked += distance(image.pixelColor(x, y), ink) <= 40;
                EXPECT_GT(inked, 10) << name.toStdString();
                // The window is the item's parent and would delete it in the end; deleting it here
                // keeps an earlier state's row from staying in the window during the next pass.
                delete item;
            }
        }
}

TEST(SidebarItemLook, AClickAnywhereInTheRowRunsItAndOnlyTheOwnerMakesItCurrent)
{
    Host host;
    SidebarItem item(QStringLiteral("Layouts"), QStringLiteral("rectangle.3.group"), QStringLiteral("sidebar-layouts"),
        &host.window);
    item.resize(156, SidebarItem::rowHeight);
    host.window.show();
    QSignalSpy clicked(&item, &SidebarItem::clicked);
    // The point lies 6 pixels from the right end of a row 156 wide, well past the title. The click
    // must be reported once and leave the row unselected, since selecting is left to whoever
    // listens.
    QTest::mouseClick(&item, Qt::LeftButton, {}, QPoint(150, 16));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_FALSE(item.selected());
    EXPECT_EQ(item.objectName(), QStringLiteral("sidebar-layouts"));
}

class Sidebar : public DashboardFixture {};

TEST_F(Sidebar, ListsTheDeskPagesAndItsButtonsOpenDiscoverAndSettings)
{
    show();
    const std::pair<DeskPage, const char*> entries[] = {{DeskPage::desk, "module-overview"},
        {DeskPage::library, "sidebar-library"}, {DeskPage::layouts, "sidebar-layouts"}};
    for (const auto& [page, identifier] : entries) {
        SidebarItem* item = dashboard->sidebar().item(page);
        EXPECT_EQ(item->objectName(), QString::fromLatin1(identifier));
        EXPECT_EQ(item->text(), title(page));
        EXPECT_EQ(item->icon(), icon(page));
        item->click();
        settle();
        EXPECT_EQ(model->deskPage(), page);
        // Opening a desk page must also leave the model on the overview module, whichever of the
        // three pages was clicked.
        EXPECT_EQ(model->module(), Module::overview);
        EXPECT_TRUE(item->selected());
    }
    EXPECT_EQ(dashboard->sidebar().width(), DashboardSidebar::columnWidth);

    find<PlainButton>(QStringLiteral("dashboard-discover"))->click();
    EXPECT_EQ(model->dashboardSheet(), DashboardSheet::discover);

    // Another tab is set first, so finding the general tab afterwards shows that the button chose
    // it and did not just leave the tab alone.
    panel->setSettingsTab(VeskSettingsTab::shortcuts);
    find<PlainButton>(QStringLiteral("dashboard-settings"))->click();
    EXPECT_EQ(settingsOpened, 1);
    EXPECT_EQ(panel->settingsTab(), VeskSettingsTab::general);
}

TEST_F(Sidebar, RendersInBothFinishesAndSchemes)
{
    show();
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            environment->setFinish(finish);
            desktop.setColorScheme(scheme);
            const QImage image = render(dashboard->sidebar(),
                QStringLiteral("dashboard-sidebar-%1-%2").arg(rawText(finish), schemeName(scheme)));
            // Three pixels from the left edge, at half height, the column shows its own rail
            // colour and no row.
            EXPECT_LE(distance(image.pixelColor(3, image.height() / 2), Finish::rail(scheme)), 2);
            // My Desk is current: its row lies on the active fill.
            const SidebarItem* desk = dashboard->sidebar().item(DeskPage::desk);
            // The point is 6 pixels inside the row's right end, clear of the title, and is mapped
            // to the sidebar because the image covers the whole column.
            const QPoint inside = desk->mapTo(&dashboard->sidebar(), QPoint(desk->width() - 6, desk->height() / 2));
            EXPECT_LE(distance(image.pixelColor(inside), activeFill(finish, scheme)), 3);
        }
}

// The Launcher row names Alt+Space only while the key is on and ours, and follows the switch and a
// refusal as they happen.
TEST_F(Sidebar, TheLauncherRowNamesItsKeyOnlyWhileTheKeyWorks)
{
    // Installed, the launcher grabs its key as at start-up.
    launcher.install(*panel, *model);
    show();
    const platform::keys::Chord altSpace{0x0020, platform::keys::alt};
    PlainButton& button = dashboard->sidebar().launcherButton();
    const struct {
        const char* name;
        bool on;
        bool heldElsewhere;
        bool named;
    } cases[] = {
        {"on", true, false, true},
        {"off", false, false, false},
        {"refused", true, true, false},
        {"on again", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must be set before the key is asked for below, because the request is what gets refused.
        keys.setHeldElsewhere(altSpace, c.heldElsewhere);
        // Off and on again asks for the key afresh.
        launcher.setHotKeyEnabled(false);
        launcher.setHotKeyEnabled(c.on);
        settle();
        EXPECT_EQ(button.hintShown(), c.named);
        EXPECT_EQ(button.hint(), c.named ? QStringLiteral("Alt+Space") : QString());
        const QImage image = render(button,
            QStringLiteral("dashboard-sidebar-launcher-%1").arg(QString::fromLatin1(c.name).replace(' ', '-')),
            Finish::rail(ColorScheme::light));
        // The hint sits at the row's far end in secondary ink; without it that end is bare rail.
        int hinted = 0;
        // Looks at 50 columns over the full height, leaving out the last 10 pixels. With the hint
        // absent, not one pixel may come near the secondary ink.
        for (int x = button.width() - 60; x < button.width() - 10; ++x)
            for (int y = 0; y < button.height(); ++y)
                hinted += distance(image.pixelColor(x, y), Finish::secondary(ColorScheme::light)) <= 40;
        if (c.named) {
            EXPECT_GT(hinted, 10);
        } else {
            EXPECT_EQ(hinted, 0);
        }
    }
}

} // namespace
} // namespace vesk::test
