// The widgets on the desktop with simulated screens, windows and login item, a fake plug-in and a
// fake main program: what the store holds shows, reloads go by kind, buttons run intents, clicks
// open links, and the login item follows.
#include "HostFakes.h"
#include "platform/appearance/SimulatedDesktopAppearance.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/intents/IntentRegistry.h"
#include "platform/ipc/RequestChannel.h"
#include "platform/login/SimulatedLoginItems.h"
#include "platform/screens/SimulatedScreens.h"
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/DesktopWidgetWindow.h"
#include "platform/widgets/host/DesktopWidgets.h"
#include "platform/widgets/host/WidgetGallery.h"
#include "platform/widgets/host/WidgetTimeline.h"
#include "platform/windows/SimulatedWindows.h"
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPluginLoader>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;
using namespace platform::widgets;

namespace {

// The visible frame equals the whole frame, so no panel or dock takes space away and expected
// positions follow from the screen size alone.
platform::screens::Screen display(QString id, vesk::Rect frame)
{
    platform::screens::Screen screen;
    screen.id = std::move(id);
    screen.frame = frame;
    screen.visibleFrame = frame;
    return screen;
}

// The simulated parts that one DesktopWidgets works with. Order of declaration matters: the
// extension takes the clock and the screens take the defaults, so those come first, and the
// desktop comes last so that it is destroyed while the parts it was given still exist.
struct Fixture {
    platform::clock::ManualClock clock;
    FakeExtension extension{clock};
    WidgetStore store{TestEnvironment::current().configHome() + QStringLiteral("/gr.marovin.vesk.widget/widgets.json")};
    platform::windows::SimulatedWindows windows;
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::screens::SimulatedScreens screens{*defaults};
    platform::login::SimulatedLoginItems login;
    platform::appearance::SimulatedDesktopAppearance appearance;
    platform::intents::IntentRegistry intents;
    FakeMainProgram mainProgram;
    std::optional<DesktopWidgets> desktop;

    // LEFT covers x 0 to 1000 and is 800 high, RIGHT covers x 1000 to 1800 and is 600 high. The
    // different heights make a mix-up of y-up and Qt coordinates show in the results.
    Fixture()
    {
        screens.setDisplays({display(QStringLiteral("LEFT"), vesk::Rect::make(0, 0, 1000, 800)),
            display(QStringLiteral("RIGHT"), vesk::Rect::make(1000, 0, 800, 600))});
    }
    // Kept apart from the constructor so that a test can first save widgets for the desktop to
    // find when it starts.
    DesktopWidgets& start()
    {
        desktop.emplace(
            DesktopWidgets::Parts{extension, store, clock, windows, screens, login, appearance, intents, mainProgram});
        desktop->start();
        return *desktop;
    }
    // The cast is unchecked and the window is not tested for null, so the id must belong to a
    // widget that is shown, with content made by the fake extension.
    ButtonContent& content(const QUuid& id) { return static_cast<ButtonContent&>(desktop->window(id)->content()); }
    // Reads the file again through a new WidgetStore, so the result is what was written to disk
    // and not what the desktop holds in memory. A missing id fails the test and returns an empty
    // widget.
    PlacedWidget stored(const QUuid& id)
    {
        for (const auto& widget : WidgetStore(store.path()).load())
            if (widget.id == id)
                return widget;
        ADD_FAILURE() << "not stored";
        return {};
    }
};

// Kind, family and screen are plain strings, as in the store, so a test can name ones that do not
// exist. A new id is made on each call and the configuration starts empty.
PlacedWidget placed(const char* kind, const char* family, const char* screen, vesk::Point position)
{
    return {QUuid::createUuid(), QString::fromLatin1(kind), QString::fromLatin1(family), QString::fromLatin1(screen),
        position, {}};
}

} // namespace

TEST(DesktopWidgets, ShowsWhatTheStoreHoldsAndKeepsWhatItCannotShow)
{
    Fixture f;
    const PlacedWidget plain = placed("test.plain", "medium", "RIGHT", {100, 200});
    const PlacedWidget unknown = placed("test.gone", "small", "LEFT", {0, 0});
    // This one has three things to correct: the screen is not connected, the position lies far
    // outside the primary screen, and its stored family, small, is not one that the widget offers.
    const PlacedWidget lost = placed("test.linked", "small", "UNPLUGGED", {5000, -300});
    ASSERT_TRUE(f.store.save({plain, unknown, lost}));
    DesktopWidgets& desktop = f.start();

    ASSERT_NE(desktop.window(plain.id), nullptr);
    EXPECT_EQ(desktop.window(unknown.id), nullptr);
    // y-up: the right screen's origin is (1000, 0); in Qt space the tallest screen's top is y 0.
    const QRect right = desktop.window(plain.id)->geometry();
    EXPECT_EQ(right.size(), QSize(364, 170));
    // The stored position counts from the screen's own origin to the widget's bottom-left corner:
    // 100 on RIGHT becomes x 1100. In Qt space the top is 800 - 200 - 170 = 430.
    EXPECT_EQ(right.topLeft(), f.screens.space().toQt(vesk::Rect::make(1100, 200, 364, 170)).topLeft().toPoint());
    EXPECT_EQ(f.content(plain.id).shown, 1);
    EXPECT_EQ(f.content(plain.id).family, WidgetFamily::medium);

    // The missing screen shows it on the primary one, clamped, in the first family it offers.
    DesktopWidgetWindow* shownLost = desktop.window(lost.id);
    ASSERT_NE(shownLost, nullptr);
    EXPECT_EQ(shownLost->family(), WidgetFamily::medium);
    const QRectF primary = f.screens.space().toQt(vesk::Rect::make(0, 0, 1000, 800));
    EXPECT_TRUE(primary.contains(QRectF(shownLost->geometry()))) << shownLost->geometry().x();
    EXPECT_EQ(shownLost->content().contentsMargins().left(), 0); // this widget has no margins
    EXPECT_EQ(desktop.window(plain.id)->content().contentsMargins().left(), 16);

    // Traits: below, on every desktop, out of the taskbar and pager, never focused.
    const auto traits = f.windows.traits(*desktop.window(plain.id));
    EXPECT_EQ(traits.level, platform::windows::Level::below);
    EXPECT_TRUE(traits.allDesktops && traits.skipsTaskbar && traits.skipsPager && traits.nonActivating);

    // Nothing was changed, so the file holds what it held, the unknown kind included.
    f.desktop->reload({});
    // The comparison also covers the widget from the missing screen. Its replacement screen,
    // family and position serve for display only, so it can return to its old place when that
    // screen is back.
    EXPECT_EQ(WidgetStore(f.store.path()).load(), (std::vector{plain, unknown, lost}));
}

TEST(DesktopWidgets, ReloadsGoByKind)
{
    Fixture f;
    const PlacedWidget a = placed("test.plain", "small", "LEFT", {0, 0});
    const PlacedWidget b = placed("test.linked", "medium", "LEFT", {400, 0});
    ASSERT_TRUE(f.store.save({a, b}));
    DesktopWidgets& desktop = f.start();
    struct Case {
        std::vector<QString> kinds;
        int plain, linked;
    };
    // The numbers are running totals, not requests per case. Starting asks each provider once, so
    // the first case brings plain to 2 and leaves linked at 1; a kind that is not placed adds
    // nothing, and the empty list means all kinds and raises both.
    const Case cases[] = {
        {{QStringLiteral("test.plain")}, 2, 1},
        {{QStringLiteral("test.nothing")}, 2, 1},
        {{QStringLiteral("test.linked"), QStringLiteral("test.nothing")}, 2, 2},
        {{}, 3, 3},
    };
    for (const Case& c : cases) {
        desktop.reload(c.kinds);
        EXPECT_EQ(f.extension.plain.contexts.size(), std::size_t(c.plain));
        EXPECT_EQ(f.extension.configurable.contexts.size(), std::size_t(c.linked));
    }
    // One entry from the start and two from the reloads that concerned it, the first case and the
    // last, all shown in the same content object.
    EXPECT_EQ(f.content(a.id).shown, 3);
}

TEST(DesktopWidgets, EveryTimelineIsAskedAgainWhenTheClockIsSetOrTheZoneChanges)
{
    Fixture f;
    ASSERT_TRUE(f.store.save(
        {placed("test.plain", "small", "LEFT", {0, 0}), placed("test.linked", "medium", "LEFT", {400, 0})}));
    f.start();
    ASSERT_EQ(f.extension.plain.contexts.size(), 1u);
    f.clock.changeTimeZone();
    EXPECT_EQ(f.extension.plain.contexts.size(), 2u);
    EXPECT_EQ(f.extension.configurable.contexts.size(), 2u);
    // Sets the wall clock back one hour. Entries are dated, so a jump in either direction can
    // leave the wrong one showing until the provider is asked again.
    f.clock.setWall(f.clock.now().adding(-3600));
    EXPECT_EQ(f.extension.plain.contexts.size(), 3u);
    EXPECT_EQ(f.extension.configurable.contexts.size(), 3u);
    f.clock.advance(600);
    EXPECT_EQ(f.extension.plain.contexts.size(), 3u) << "time passing alone asks nothing";
}

TEST(DesktopWidgets, FamilyAndConfigurationReachTheProviderAndTheStore)
{
    Fixture f;
    DesktopWidgets& desktop = f.start();
    // Here the point is the top-left corner in Qt's y-down space, unlike the stored position. For
    // a height of 170 the same place is y 800 - 60 - 170 = 570 in y-up terms.
    const QUuid id = desktop.add(QStringLiteral("test.linked"), WidgetFamily::medium, QStringLiteral("LEFT"), {40, 60});
    const QPoint topLeft = desktop.window(id)->pos();
    EXPECT_EQ(topLeft, QPoint(40, 60));
    // No configuration was passed to add, so the provider must receive the widget's default
    // values.
    EXPECT_EQ(f.extension.configurable.contexts.back().configuration,
        (Configuration{{QStringLiteral("showA"), true}, {QStringLiteral("showB"), false}}));

    desktop.setFamily(id, WidgetFamily::large);
    // Growing from 170 to 382 downwards moves the y-up origin from 570 to 358, so the origin has
    // to be worked out anew for the corner to stay.
    EXPECT_EQ(desktop.window(id)->pos(), topLeft); // the top-left corner stays
    EXPECT_EQ(desktop.window(id)->size(), QSize(364, 382));
    EXPECT_EQ(f.extension.configurable.contexts.back().family, WidgetFamily::large);
    EXPECT_EQ(f.stored(id).family, QStringLiteral("large"));

    // The menu offers this widget's families, checked as shown, and editing.
    const auto menu = desktop.window(id)->makeMenu();
    // Collects the menu's texts without separators and marks a checked entry with a star. Small is
    // missing from the expected list because this widget does not offer it.
    QStringList texts;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << action->text() + (action->isChecked() ? QStringLiteral("*") : QString());
    EXPECT_EQ(texts,
        (QStringList{QStringLiteral("Medium"), QStringLiteral("Large*"), QStringLiteral("Edit Widget…"),
            QStringLiteral("Remove Widget"), QStringLiteral("Add Widgets…")}));

    desktop.configure(id, {{QStringLiteral("showA"), false}, {QStringLiteral("showB"), true}});
    EXPECT_EQ(f.extension.configurable.contexts.back().configuration,
        (Configuration{{QStringLiteral("showA"), false}, {QStringLiteral("showB"), true}}));
    EXPECT_EQ(
        f.stored(id).configuration, (Configuration{{QStringLiteral("showA"), false}, {QStringLiteral("showB"), true}}));

    // A widget without a configuration has no editing.
    const QUuid plain = desktop.add(QStringLiteral("test.plain"), WidgetFamily::small, QStringLiteral("LEFT"), {0, 0});
    const auto plainMenu = desktop.window(plain)->makeMenu();
    for (QAction* action : plainMenu->actions())
        EXPECT_NE(action->text(), QStringLiteral("Edit Widget…"));
}

TEST(DesktopWidgets, AButtonStaysDisabledWhileItsIntentRunsAndAFailureShowsForAWhile)
{
    Fixture f;
    std::vector<platform::intents::IntentRegistry::Completion> running;
    platform::intents::IntentDeclaration declaration;
    declaration.name = QStringLiteral("TestIntent");
    declaration.title = QStringLiteral("Test");
    // The handler stores the completion instead of calling it, so the intent keeps running until
    // the test finishes it.
    f.intents.add(declaration, [&](const json::Object&, platform::intents::IntentRegistry::Completion done) {
        running.push_back(std::move(done));
    });
    DesktopWidgets& desktop = f.start();
    const QUuid id = desktop.add(QStringLiteral("test.plain"), WidgetFamily::small, QStringLiteral("LEFT"), {0, 0});
    QPushButton* button = f.content(id).button;
    button->click();
    ASSERT_EQ(running.size(), 1u);
    EXPECT_FALSE(button->isEnabled());
    desktop.reload({}); // a new entry that would enable it
    EXPECT_FALSE(button->isEnabled());
    // An empty optional reports success, so the button comes back and no notice appears.
    running.front()(std::nullopt);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(desktop.window(id)->notice(), QString());

    button->click();
    // The second click has added a second completion, which is the one to call here. A click on a
    // button that was still disabled would have added none.
    running.back()(VeskError(QStringLiteral("The Music action must run in Tallowmere.")));
    EXPECT_TRUE(button->isEnabled());
    desktop.window(id)->show();
    EXPECT_EQ(desktop.window(id)->notice(), QStringLiteral("The Music action must run in Tallowmere."));
    // The notice must still stand a tenth of a second before its time is up and be gone once
    // noticeSeconds is reached. The manual clock makes this exact without real waiting.
    f.clock.advance(DesktopWidgetWindow::noticeSeconds - 0.1);
    EXPECT_FALSE(desktop.window(id)->notice().isEmpty());
    f.clock.advance(0.1);
    EXPECT_EQ(desktop.window(id)->notice(), QString());
}

TEST(DesktopWidgets, AClickOpensTheLinkOrReopensAndSaysWhenNothingAnswered)
{
    Fixture f;
    DesktopWidgets& desktop = f.start();
    const QUuid linked =
        desktop.add(QStringLiteral("test.linked"), WidgetFamily::medium, QStringLiteral("LEFT"), {0, 0});
    const QUuid plain =
        desktop.add(QStringLiteral("test.plain"), WidgetFamily::small, QStringLiteral("LEFT"), {0, 400});
    emit desktop.window(linked)->clicked();
    emit desktop.window(plain)->clicked();
    ASSERT_EQ(f.mainProgram.bodies.size(), 2u);
    EXPECT_EQ(
        f.mainProgram.bodies[0], encode(platform::ipc::OpenRequest{QStringLiteral("telvar-vesk://open/storage")}));
    // The plain widget has no link of its own, so its click asks the main program to reopen.
    EXPECT_EQ(f.mainProgram.bodies[1], encode(platform::ipc::ReopenRequest{}));

    f.mainProgram.answer = {
        platform::ipc::Delivery::Status::failed, platform::ipc::Reply::failure(QStringLiteral("x"))};
    desktop.window(plain)->show();
    emit desktop.window(plain)->clicked();
    // The notice is a fixed sentence; the reply's own text, x, does not appear in it.
    EXPECT_EQ(desktop.window(plain)->notice(), QStringLiteral("Tallowmere could not be opened."));
    // A link the content asks for that is no module link goes nowhere.
    emit f.content(plain).linkRequested(QUrl(QStringLiteral("file:///etc/passwd")));
    // Two clicks that were answered and one that failed make three. The refused file link adds no
    // fourth request.
    EXPECT_EQ(f.mainProgram.bodies.size(), 3u);
}

TEST(DesktopWidgets, AMovedWidgetIsStoredOnceItStandsStillAndTheLoginItemFollows)
{
    Fixture f;
    DesktopWidgets& desktop = f.start();
    EXPECT_EQ(f.login.status(), platform::login::LoginItems::Status::notRegistered);
    const QUuid id = desktop.add(QStringLiteral("test.plain"), WidgetFamily::small, QStringLiteral("LEFT"), {0, 0});
    // The first widget on the desktop registers the login item, and removing the last one below
    // takes it away again.
    EXPECT_EQ(f.login.status(), platform::login::LoginItems::Status::enabled);
    DesktopWidgetWindow& window = *desktop.window(id);
    window.show();
    const PlacedWidget before = f.stored(id);
    // Onto the right screen, in two steps: nothing is stored until the moves have stopped.
    window.move(1100, 150);
    f.clock.advance(0.3);
    window.move(1120, 160);
    // The second move starts the delay anew. By now 0.7 seconds have passed since the first move
    // but 0.4 since the second, so nothing may be stored; the next 0.1 brings it to 0.5 and the
    // position is written.
    f.clock.advance(0.4);
    EXPECT_EQ(f.stored(id), before);
    f.clock.advance(0.1);
    const PlacedWidget after = f.stored(id);
    EXPECT_EQ(after.screen, QStringLiteral("RIGHT"));
    const vesk::Rect frame = f.screens.space().fromQt(QRectF(1120, 160, 170, 170));
    // Stored relative to the new screen: x is 1120 - 1000 = 120, and y is 800 - 160 - 170 = 470
    // counted upwards.
    EXPECT_EQ(after.position, (vesk::Point{frame.minX() - 1000, frame.minY()}));

    desktop.remove(id);
    EXPECT_EQ(f.login.status(), platform::login::LoginItems::Status::notRegistered);
    EXPECT_TRUE(WidgetStore(f.store.path()).load().empty());
}

TEST(WidgetGallery, AddsAtTheFirstFreeSpotOfItsScreen)
{
    Fixture f;
    DesktopWidgets& desktop = f.start();
    WidgetGallery gallery(f.extension, desktop, f.screens, f.clock);
    ASSERT_NE(gallery.addButton(QStringLiteral("test.plain")), nullptr);
    EXPECT_EQ(gallery.addButton(QStringLiteral("test.plain"))->text(), QStringLiteral("Add to Desktop"));
    EXPECT_EQ(gallery.familyButton(QStringLiteral("test.plain"), WidgetFamily::large), nullptr);
    ASSERT_NE(gallery.preview(QStringLiteral("test.plain")), nullptr);
    EXPECT_EQ(static_cast<ButtonContent*>(gallery.preview(QStringLiteral("test.plain")))->shown, 0);

    // Choosing a family changes what the add button places, so both clicks below add the medium
    // size.
    gallery.familyButton(QStringLiteral("test.plain"), WidgetFamily::medium)->click();
    gallery.addButton(QStringLiteral("test.plain"))->click();
    gallery.addButton(QStringLiteral("test.plain"))->click();
    ASSERT_EQ(desktop.placed().size(), 2u);
    const QRectF visible = f.screens.space().toQt(vesk::Rect::make(0, 0, 1000, 800));
    const QRect first = desktop.window(desktop.placed()[0].id)->geometry();
    const QRect second = desktop.window(desktop.placed()[1].id)->geometry();
    EXPECT_EQ(first.topLeft(), (visible.topLeft() + QPointF(24, 24)).toPoint());
    EXPECT_EQ(first.size(), QSize(364, 170));
    EXPECT_FALSE(first.intersects(second));
    EXPECT_EQ(second.top(), first.top()); // the next free step along the row
    // The search moves in steps of 16. The first widget spans x 24 to 388, so the earliest step
    // that clears it is 24 + 23 * 16 = 392; the test fixes only the step, so a larger gap would
    // pass too.
    EXPECT_EQ((second.left() - first.left()) % 16, 0);
}

TEST(WidgetGallery, ShowsThePluginsWidgetsWithLivePreviews)
{
    QPluginLoader loader(QStringLiteral(VESK_WIDGET_PLUGIN));
    // qobject_cast gives null both when the plug-in did not load and when it lacks the interface,
    // so the one assertion below covers both.
    auto* plugin = qobject_cast<WidgetExtension*>(loader.instance());
    ASSERT_NE(plugin, nullptr) << loader.errorString().toStdString();
    Fixture f;
    // Built by hand because the fixture's start() would pass the fake extension instead of the
    // loaded plug-in.
    DesktopWidgets desktop(DesktopWidgets::Parts{
        *plugin, f.store, f.clock, f.windows, f.screens, f.login, f.appearance, f.intents, f.mainProgram});
    desktop.start();
    WidgetGallery gallery(*plugin, desktop, f.screens, f.clock);
    EXPECT_EQ(gallery.windowTitle(), QStringLiteral("Tallowmere Widgets"));
    WidgetContent* preview = gallery.preview(QStringLiteral("vesk.clock"));
    ASSERT_NE(preview, nullptr);
    EXPECT_FALSE(preview->accessibleName().isEmpty()); // the snapshot's time, shown
    gallery.familyButton(QStringLiteral("vesk.clock"), WidgetFamily::medium)->click();
    // The same preview object is updated when the family changes, so the pointer taken earlier
    // stays in use.
    EXPECT_TRUE(preview->accessibleName().startsWith(QStringLiteral("Clock")));
    QStringList texts;
    for (const QLabel* label : gallery.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("Tallowmere Clock")));
    EXPECT_TRUE(texts.contains(QStringLiteral("A minimal analog clock with your local time.")));
    gallery.resize(440, 420);
    gallery.show();
    // Checks that a picture could be written, not what it looks like; the file is there for a
    // person to view.
    ASSERT_TRUE(gallery.grab().save(renderPath(QStringLiteral("widget-gallery"))));

    gallery.addButton(QStringLiteral("vesk.clock"))->click();
    ASSERT_EQ(desktop.placed().size(), 1u);
    DesktopWidgetWindow* window = desktop.window(desktop.placed().front().id);
    ASSERT_NE(window, nullptr);
    // The family chosen in the gallery carries over to the placed widget: medium is 364 by 170.
    EXPECT_EQ(window->size(), QSize(364, 170));
    window->show();
    ASSERT_TRUE(window->grab().save(renderPath(QStringLiteral("widget-desktop-clock-medium"))));
}
