/*
 * Checks the tray's status item: its ink, its icon name, its menu and who owns it. The tests build
 * a panel on a simulated desktop appearance, change the scheme there and read a pixel back from
 * the rendered icon. Others put a symbolic icon into a temporary theme search path, or hand the
 * panel an item that is already visible. The last test needs no panel and compares the SVG file
 * with the mark drawn in code, pixel by pixel.
 */
#include "tests/shell/app/ShellFixture.h"

#include "app/notch/StatusImage.h"
#include "app/notch/StatusMenu.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "shared/design/TelvarMark.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QSystemTrayIcon>

namespace vesk::test {
namespace {

using platform::appearance::ColorScheme;

const QString symbolicFile =
    QStringLiteral(VESK_BUNDLE_DIR "/share/icons/hicolor/symbolic/apps/tallowmere-symbolic.svg");

class StatusItem : public ShellFixture {
protected:
    // A notch panel made as the main program makes it: the image follows the desktop.
    std::unique_ptr<QuickPanelController> installedPanel()
    {
        // The callback reads the scheme at each call, so an icon made after a change gets the new
        // ink. Both the callback and the pointer to `desktop` refer to this fixture, so the panel
        // must not outlive it.
        auto made = std::make_unique<QuickPanelController>(
            QuickPanelController::Platform{clock, executor, *defaults, screens, windows, pointer, wake,
                [this] { return StatusImage::icon(desktop.colorScheme()); }, nullptr, &desktop});
        made->install(*model, {});
        return made;
    }

    // The ink of the mark's middle block in the status item's image at a tray's size; none where
    // the block is not drawn there.
    static std::optional<QRgb> block(const QuickPanelController& panel, int side)
    {
        const QImage image = panel.commands().statusItem()->icon().pixmap(side, side).toImage();
        // For sides 16, 22 and 48 the pixel read is (8, 8), (11, 11) and (24, 24). Alpha of 128 or
        // more counts as ink, and rgb() drops the alpha, so a slightly soft pixel still equals
        // plain black or white.
        const QColor colour = image.pixelColor(side / 2, side / 2);
        return colour.alpha() > 127 ? std::optional(colour.rgb()) : std::nullopt;
    }

    // As a member it outlives the panels, which the tests hold in local variables.
    platform::appearance::SimulatedDesktopAppearance desktop;
};

TEST_F(StatusItem, TheMarkTakesTheInkOfTheDesktopsSchemeWhileRunning)
{
    // No scheme has been set yet, and black is expected: the simulated desktop starts out light.
    const auto panel = installedPanel();
    for (int side : {16, 22, 48})
        EXPECT_EQ(block(*panel, side), QColor(Qt::black).rgb()) << side;
    desktop.setColorScheme(ColorScheme::dark);
    for (int side : {16, 22, 48})
        EXPECT_EQ(block(*panel, side), QColor(Qt::white).rgb()) << side;
    desktop.setColorScheme(ColorScheme::light);
    EXPECT_EQ(block(*panel, 22), QColor(Qt::black).rgb());
}

TEST_F(StatusItem, CarriesTheSymbolicNameOnlyWhereTheIconThemeHoldsIt)
{
    // The offscreen platform names no icon theme; X11 desktops without their own name hicolor.
    const QString themes =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/icons");
    const QStringList searchPaths = QIcon::themeSearchPaths();
    const QString themeName = QIcon::themeName();
    // Theme name and search paths belong to the whole process. The guard puts them back even when
    // an ASSERT below returns early, so later tests do not inherit them.
    const auto restore = qScopeGuard([&] {
        QIcon::setThemeSearchPaths(searchPaths);
        QIcon::setThemeName(themeName);
    });
    QIcon::setThemeName(QStringLiteral("hicolor"));
    QIcon::setThemeSearchPaths({themes, QStringLiteral("/usr/share/icons")});
    EXPECT_TRUE(StatusImage::icon(ColorScheme::light).name().isEmpty());

    const QString apps = themes + QStringLiteral("/hicolor/symbolic/apps");
    ASSERT_TRUE(QDir().mkpath(apps));
    ASSERT_TRUE(QFile::copy(symbolicFile, apps + QStringLiteral("/tallowmere-symbolic.svg")));
    // Setting the same paths again matters: Qt remembers what it found in its themes, and this
    // makes it look afresh, so the file just copied is seen.
    QIcon::setThemeSearchPaths({themes, QStringLiteral("/usr/share/icons")});
    EXPECT_EQ(installedPanel()->commands().statusItem()->icon().name(), StatusImage::symbolicName);
}

TEST_F(StatusItem, TheInstallTakesOverTheItemTheStartUpAlreadyShows)
{
    const auto shown = NotchCommands::makeStatusItem(StatusImage::mark(ColorScheme::light));
    shown->show();
    // The item was drawn with the mark for a light desktop, so white ink further down can only
    // come from the install.
    desktop.setColorScheme(ColorScheme::dark);
    auto panel = std::make_unique<QuickPanelController>(QuickPanelController::Platform{clock, executor, *defaults,
        screens, windows, pointer, wake, [this] { return StatusImage::icon(desktop.colorScheme()); }, nullptr, &desktop,
        nullptr, nullptr, shown.get()});
    // Passing the item to the constructor does not adopt it; until install() the commands have
    // none.
    EXPECT_FALSE(panel->installed());
    EXPECT_EQ(panel->commands().statusItem(), nullptr);

    panel->install(*model, {});
    EXPECT_TRUE(panel->installed());
    ASSERT_EQ(panel->commands().statusItem(), shown.get());
    EXPECT_EQ(shown->contextMenu(), &panel->commands().statusMenu()->menu());
    EXPECT_EQ(shown->toolTip(), QStringLiteral("Tallowmere Layouts"));
    // The desktop's ink, not the start-up's light guess.
    EXPECT_EQ(block(*panel, 22), QColor(Qt::white).rgb());
    // No second item beside it.
    EXPECT_TRUE(panel->findChildren<QSystemTrayIcon*>().isEmpty());

    // The start-up keeps owning it: the panel goes first and leaves it whole.
    panel.reset();
    EXPECT_TRUE(shown->isVisible());
    // QSystemTrayIcon does not own its context menu. The menu belonged to the panel and went with
    // it, so the surviving item must no longer point at it.
    EXPECT_EQ(shown->contextMenu(), nullptr);
}

// The installed symbolic icon is the same mark the tray draws, so hosts that tint it show ours.
TEST(SymbolicIcon, IsTheMarkItself)
{
    QSvgRenderer svg(symbolicFile);
    ASSERT_TRUE(svg.isValid());
    constexpr int side = 128;
    auto drawn = [](const std::function<void(QPainter&)>& draw) {
        QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        return image;
    };
    const QImage icon = drawn([&](QPainter& p) { svg.render(&p, QRectF(0, 0, side, side)); });
    const QImage mark = drawn([](QPainter& p) { p.fillPath(TelvarMark{}.path(QRectF(0, 0, side, side)), Qt::black); });
    int inked = 0, differ = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Only coverage is compared, not colour, because a host may tint the icon.
            const bool a = qAlpha(icon.pixel(x, y)) > 127, b = qAlpha(mark.pixel(x, y)) > 127;
            inked += b ? 1 : 0;
            differ += a != b ? 1 : 0;
        }
    // The image has 16384 pixels, so more than 819 must be inked, which keeps a nearly blank mark
    // from passing. Differences must stay below a hundredth of the ink: with 5000 inked pixels, at
    // most 49 may differ, which leaves room for edges rounded differently.
    EXPECT_GT(inked, side * side / 20);
    EXPECT_LT(differ, inked / 100);
}

} // namespace
} // namespace vesk::test
