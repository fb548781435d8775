// The launcher's views on the launcher's model, the clipboard history and the busy-apps monitor:
// renders of each page in both schemes, and the keys of the search field.
#include "shared/TileDates.h"
#include "app/tools/clipboard/ClipboardHistory.h"
#include "app/tools/launcher/LauncherAppRow.h"
#include "app/tools/launcher/LauncherRowDelegate.h"
#include "app/tools/launcher/LauncherSurface.h"
#include "shared/design/ControlButton.h"
#include "shared/design/Finish.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/InkText.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/support/OpenedLinks.h"
#include "tests/tools/launcher/LauncherFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QListView>
#include <QScrollBar>
#include <QTest>

#include <unistd.h>

namespace vesk::test {
namespace {

// Puts a LauncherSurface in a host window and checks what it shows and how it answers keys and
// clicks. The launcher model, clipboard history and workspace come from the fixture, while make()
// builds the surface anew, so a test that loops over both schemes has to put the shared model back
// in its starting state first. Each test then changes the model, the clipboard or the load
// figures, or sends input, and reads the result from child widgets found by object name, from
// pixels of a render, or from the model itself.
const QColor orange = QColor::fromRgbF(1.0, 0.584, 0.0);

class LauncherSurfaceTest : public LauncherFixture {
protected:
    // Builds a fresh surface in a fresh window and returns it; a reference from an earlier call is
    // dead afterwards. The calendar is fixed to UTC and US English so that expected times do not
    // depend on the machine.
    LauncherSurface& make(ColorScheme scheme = ColorScheme::light)
    {
        // The old surface goes before the host is replaced, because it was built on that host's
        // window.
        surface.reset();
        host = std::make_unique<Host>(VeskFinish::graphite, scheme);
        // The pixel checks count on this size: y = 440 - 1 is the bottom row of the surface.
        host->window.resize(620, 440);
        surface = std::make_unique<LauncherSurface>(*launcher, *history,
            LauncherSurface::Platform{
                workspace, CalendarContext::with(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates))},
            &host->window);
        host->window.show();
        // Focus checks and key() need an active window, as a widget in an inactive one does not
        // report focus.
        QApplication::setActiveWindow(&host->window);
        return *surface;
    }

    // Looks through all descendants by type as well as by object name, so T has to match the
    // widget's class.
    template <typename T>
    T& child(const char* name) const
    {
        auto* found = surface->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    QString hintTitle() const { return child<InkText>("launcher-hint-title").text(); }
    // False also while no page is shown, so a missing page fails the expectation instead of
    // crashing the test.
    bool showing(const char* name) const
    {
        return surface->shownPage() && surface->shownPage()->objectName() == QString::fromLatin1(name);
    }
    // Sends the key to the window and not to a widget, so Qt passes it to whatever holds the
    // focus. That makes the focus part of what the key tests check.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(host->window.windowHandle(), key, modifiers);
    }
    static QString schemeName(ColorScheme scheme) { return scheme == ColorScheme::dark ? "dark" : "light"; }

    // Declared before the surface, so it is destroyed after it, the same order make() keeps.
    std::unique_ptr<Host> host;
    std::unique_ptr<LauncherSurface> surface;
};

TEST_F(LauncherSurfaceTest, TheSearchPageShowsItsRowsOrNothingFound)
{
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme).toStdString());
        // The model outlives the surface, and the light round ends with a query that finds
        // nothing. Without this the dark round would start on the hint.
        launcher->setQuery(QString());
        auto& view = make(scheme);
        show();
        EXPECT_TRUE(showing("launcher-rows"));
        EXPECT_EQ(view.list().model()->rowCount(), 9); // the actions of an empty query
        EXPECT_EQ(view.field().placeholderText(), QStringLiteral("Apps, files, actions or a sum"));
        EXPECT_EQ(view.field().objectName(), QStringLiteral("launcher-field"));
        // Rendered on a transparent ground, so that the corner outside the rounding can be told
        // from the surface by its alpha of 0.
        QImage image = render(view, QStringLiteral("launcher-search-") + schemeName(scheme), Qt::transparent);
        // The rounded surface with its line, and the selected first row's signal ground.
        EXPECT_LE(distance(pixel(image, 300, 30), Finish::surface(scheme)), 2);
        // The edge gets a much wider tolerance than the flat surface, 24 against 2.
        EXPECT_LE(distance(pixel(image, 300, 440 - 1), Finish::line(scheme)), 24);
        EXPECT_EQ(pixel(image, 1, 1).alpha(), 0);
        const QRect first = view.list().visualRect(view.list().model()->index(0, 0));
        // visualRect() answers in viewport coordinates while the image is in the surface's, hence
        // the mapping. The point 5 across and 20 down lies near the row's left edge.
        const QPoint inFirst = view.list().viewport()->mapTo(&view, first.topLeft() + QPoint(5, 20));
        EXPECT_LE(distance(pixel(image, inFirst.x(), inFirst.y()),
                      mixed(vesk::signal(VeskFinish::graphite), Finish::surface(scheme), 0.16)),
            3);

        // Set on the model with the surface already built, so this also checks that the view
        // follows later changes.
        launcher->setQuery(QStringLiteral("qqqzzzxxv"));
        EXPECT_EQ(hintTitle(), QStringLiteral("Nothing found"));
        EXPECT_EQ(
            child<InkText>("launcher-hint-detail").text(), QStringLiteral("Try an app, a file, an action or a sum."));
        render(view, QStringLiteral("launcher-search-nothing-") + schemeName(scheme));
    }
}

TEST_F(LauncherSurfaceTest, TheClipboardPageOffersTheHistoryListsItAndSaysWhenEmpty)
{
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme).toStdString());
        // The light round leaves the history switched on; the dark one has to start from the
        // explanation again.
        history->setEnabled(false);
        // Leaves the clipboard page before the surface is built, so the switch below is a real
        // change that the new view has to follow.
        launcher->setPage(LauncherPage::search);
        auto& view = make(scheme);
        launcher->setPage(LauncherPage::clipboard);
        EXPECT_EQ(view.field().placeholderText(), QStringLiteral("Search what you copied"));
        EXPECT_FALSE(child<ControlButton>("launcher-clear").isVisible());
        EXPECT_TRUE(child<QLabel>("launcher-clipboard-explanation").isVisible());
        render(view, QStringLiteral("launcher-clipboard-off-") + schemeName(scheme));

        // The button on the page switches the history on itself, and the explanation gives way to
        // the empty hint with no page change.
        QTest::mouseClick(&child<ControlButton>("launcher-clipboard-on"), Qt::LeftButton);
        EXPECT_TRUE(history->enabled());
        EXPECT_EQ(hintTitle(), QStringLiteral("Nothing copied yet"));
        render(view, QStringLiteral("launcher-clipboard-empty-") + schemeName(scheme));

        QGuiApplication::clipboard()->setText(QStringLiteral("https://example.org/page"));
        // The clipboard takes ownership of the mime data in setMimeData(), so the test does not
        // delete it.
        auto* mime = new QMimeData;
        mime->setData(QStringLiteral("image/png"), png(QColor(20, 200, 40), {40, 20}));
        QGuiApplication::clipboard()->setMimeData(mime);
        EXPECT_TRUE(showing("launcher-rows"));
        EXPECT_TRUE(child<ControlButton>("launcher-clear").isVisible());
        // Newest first: the picture copied last is row 0 and the link is row 1. The count is
        // asserted because the lines below read both rows.
        ASSERT_EQ(view.list().model()->rowCount(), 2);
        EXPECT_EQ(view.list().model()->index(1, 0).data().toString(), QStringLiteral("https://example.org/page"));
        // The time of day, in the locale's own form.
        EXPECT_EQ(view.list().model()->index(1, 0).data(Qt::UserRole + 1).toString(),
            TileDates::format(clock.now(), "jmm",
                CalendarContext::with(QTimeZone::utc(), QLocale(QLocale::English, QLocale::UnitedStates))));
        const QImage image = render(view, QStringLiteral("launcher-clipboard-rows-") + schemeName(scheme));
        // The picture fills its square (the centre of the first row's icon is the copied green).
        const QRect first = view.list().visualRect(view.list().model()->index(0, 0));
        // The icon's centre is 12 + 14 = 26 pixels in from the row's left edge and 20 down from
        // its top.
        const QPoint icon = view.list().viewport()->mapTo(&view, QPoint(first.left() + 12 + 14, first.top() + 20));
        EXPECT_LE(distance(pixel(image, icon.x(), icon.y()), QColor(20, 200, 40)), 3);

        // Filtered to nothing: the empty hint, with Clear still offered for the whole history.
        launcher->setQuery(QStringLiteral("no such thing"));
        EXPECT_EQ(hintTitle(), QStringLiteral("Nothing copied yet"));
        EXPECT_TRUE(child<ControlButton>("launcher-clear").isVisible());
        // Clicked while the filter still hides both entries: Clear empties the whole history and
        // not just the matches, and leaves the history switched on.
        QTest::mouseClick(&child<ControlButton>("launcher-clear"), Qt::LeftButton);
        EXPECT_TRUE(history->entries().empty());
        EXPECT_TRUE(history->enabled());
        EXPECT_FALSE(child<ControlButton>("launcher-clear").isVisible());
    }
}

TEST_F(LauncherSurfaceTest, TheAppsPageShowsLoadMemoryTemperatureAndQuit)
{
    for (const auto scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(schemeName(scheme).toStdString());
        // Publishing no apps and no temperature takes away the figures of the light round, so the
        // page is back to waiting when the dark one opens it.
        launcher->load().publish({}, std::nullopt);
        launcher->setPage(LauncherPage::search);
        auto& view = make(scheme);
        launcher->setPage(LauncherPage::apps);
        EXPECT_TRUE(showing("launcher-progress"));
        EXPECT_FALSE(view.field().isEnabled());
        EXPECT_EQ(view.field().placeholderText(), QStringLiteral("Apps, files, actions or a sum"));
        EXPECT_FALSE(child<InkText>("launcher-temperature").isVisible());
        render(view, QStringLiteral("launcher-apps-waiting-") + schemeName(scheme));

        // Values at the edges. 79.6 rounds to 80% yet is not orange, so the colour goes by the
        // unrounded load. 3u << 30 is 3221225472 bytes, 3 GB, and still fits 32 bits; 1536u << 20
        // is 1.5 GB. The second app carries this test's own process id, which must not be offered
        // for quitting, while the third has no id and still can be quit. The temperature of 44.5
        // is shown as 45.
        launcher->load().publish({{QStringLiteral("a.desktop"), QStringLiteral("Busy"), 80.0, 3u << 30, 4321},
                                     {QStringLiteral("b.desktop"), QStringLiteral("Tallowmere"), 79.6, 1536u << 20,
                                         std::int32_t(::getpid())},
                                     {QStringLiteral("c.desktop"), QStringLiteral("Idle"), 0.4, 0, std::nullopt}},
            44.5);
        EXPECT_TRUE(showing("launcher-apps"));
        const auto rows = view.findChildren<LauncherAppRow*>();
        // Asserted, since the loop below indexes three rows by position, in the order they were
        // published.
        ASSERT_EQ(rows.size(), 3);
        struct Row {
            QString cpu;
            bool orange;
            QString memory;
            bool quits;
        };
        const std::vector<Row> expected{{QStringLiteral("80%"), true, QStringLiteral("3 GB"), true},
            {QStringLiteral("80%"), false, QStringLiteral("1.5 GB"), false},
            {QStringLiteral("0%"), false, QStringLiteral("Zero KB"), true}};
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i]->cpu().text(), expected[i].cpu);
            EXPECT_EQ(rows[i]->cpu().color() == orange, expected[i].orange);
            EXPECT_EQ(rows[i]->memory().text(), expected[i].memory);
            EXPECT_EQ(rows[i]->quit().isEnabled(), expected[i].quits);
        }
        EXPECT_EQ(rows[1]->quit().accessibleName(), QStringLiteral("Quit Tallowmere"));
        // The reference is used again after the page changes: the label is hidden then, not
        // deleted.
        auto& temperature = child<InkText>("launcher-temperature");
        EXPECT_TRUE(temperature.isVisible());
        EXPECT_EQ(temperature.text(), QStringLiteral("45°C"));
        EXPECT_EQ(temperature.accessibleName(), QStringLiteral("Processor temperature 45 degrees"));
        render(view, QStringLiteral("launcher-apps-") + schemeName(scheme));

        // Back on another page the temperature hides and the monitor stops.
        launcher->setPage(LauncherPage::search);
        EXPECT_FALSE(temperature.isVisible());
        EXPECT_FALSE(launcher->load().running());
    }
}

TEST_F(LauncherSurfaceTest, TabCyclesThePagesAndTheFieldFollows)
{
    auto& view = make();
    show();
    // The keys below go to the focused widget, so without the focus here they would prove nothing
    // about the field.
    ASSERT_TRUE(view.field().hasFocus());
    key(Qt::Key_Tab);
    EXPECT_EQ(launcher->page(), LauncherPage::clipboard);
    EXPECT_TRUE(view.field().hasFocus());
    key(Qt::Key_Tab);
    EXPECT_EQ(launcher->page(), LauncherPage::apps);
    EXPECT_FALSE(view.field().isEnabled());
    EXPECT_FALSE(view.field().hasFocus());
    // Opening the apps page is enough to start the monitor; nothing else in this test starts it.
    EXPECT_TRUE(launcher->load().running());
    // The disabled field takes no keys: Tab leaves the apps page alone.
    key(Qt::Key_Tab);
    EXPECT_EQ(launcher->page(), LauncherPage::apps);
    // The order does wrap from apps to search, but only the function shows it, as the key does not
    // get that far.
    EXPECT_EQ(LauncherSurface::nextPage(LauncherPage::apps), LauncherPage::search);
    // The page's button is the way back. It has to enable the field, give it the focus again and
    // stop the monitor.
    QTest::mouseClick(&child<ControlButton>("launcher-page-search"), Qt::LeftButton);
    EXPECT_EQ(launcher->page(), LauncherPage::search);
    EXPECT_TRUE(view.field().hasFocus());
    EXPECT_FALSE(launcher->load().running());
}

TEST_F(LauncherSurfaceTest, UpAndDownMoveWithinTheRowsAndScrollTheLeast)
{
    auto& view = make();
    show();
    const int rows = view.list().model()->rowCount();
    ASSERT_EQ(rows, 9);
    // Up on the first row stays there and does not wrap to the last.
    key(Qt::Key_Up);
    EXPECT_EQ(launcher->selection(), 0);
    // From row 0, eight presses reach row 8; the other three of the eleven check that Down stops
    // at the end.
    for (int i = 0; i < rows + 2; ++i)
        key(Qt::Key_Down);
    EXPECT_EQ(launcher->selection(), rows - 1);
    // The last row is in view, at the bottom, not scrolled past.
    const QRect last = view.list().visualRect(view.list().model()->index(rows - 1, 0));
    // The row's rectangle includes the gap below it, which may fall outside the viewport, so the
    // gap is taken off first.
    EXPECT_TRUE(view.list().viewport()->rect().contains(last.adjusted(0, 0, 0, -LauncherRowDelegate::spacing)));
    EXPECT_GT(last.top(), view.list().viewport()->height() / 2);
    const int scrolled = view.list().verticalScrollBar()->value();
    key(Qt::Key_Down);
    EXPECT_EQ(view.list().verticalScrollBar()->value(), scrolled);
    // Row 7 is already in view above the last row, so moving to it must leave the scroll position
    // alone.
    key(Qt::Key_Up);
    EXPECT_EQ(view.list().verticalScrollBar()->value(), scrolled);
}

TEST_F(LauncherSurfaceTest, ReturnOpensAndControlReturnReveals)
{
    workspace.install(QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor"));
    int closed = 0;
    launcher->setClose([&closed] { ++closed; });
    auto& view = make();
    show();
    view.field().setFocus();
    QTest::keyClicks(&view.field(), QStringLiteral("edit"));
    EXPECT_EQ(launcher->query(), QStringLiteral("edit"));
    // Return runs the selected result, the editor, and closes the launcher once.
    key(Qt::Key_Return);
    ASSERT_EQ(workspace.openings().size(), 1u);
    EXPECT_EQ(closed, 1);

    // Set up after the plain Return, so it collects only the file links of the reveal.
    OpenedLinks opened({QStringLiteral("file")});
    key(Qt::Key_Return, Qt::ControlModifier);
    settle();
    // Still one opening: with Control the folder is opened and not the app, though the launcher
    // closes again.
    EXPECT_EQ(workspace.openings().size(), 1u);
    EXPECT_EQ(opened.links, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/usr/share/applications"))});
    EXPECT_EQ(closed, 2);
}

TEST_F(LauncherSurfaceTest, AClickRunsTheRowAndAControlClickReveals)
{
    workspace.install(QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor"));
    auto& view = make();
    show();
    launcher->setQuery(QStringLiteral("edit"));
    ASSERT_EQ(view.list().model()->index(0, 0).data().toString(), QStringLiteral("Editor"));
    const QRect first = view.list().visualRect(view.list().model()->index(0, 0));
    OpenedLinks opened({QStringLiteral("file")});
    // The Control click comes first, while no app has been opened yet, so an empty list proves
    // that it only reveals. The plain click then uses the same row.
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, Qt::ControlModifier, first.center());
    settle();
    EXPECT_TRUE(workspace.openings().empty());
    EXPECT_EQ(opened.links, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/usr/share/applications"))});
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(workspace.openings().size(), 1u);
}

TEST_F(LauncherSurfaceTest, AClickOnAClipboardRowPastesItBack)
{
    // Switched on before the copies, so that both are recorded.
    history->setEnabled(true);
    QGuiApplication::clipboard()->setText(QStringLiteral("older"));
    QGuiApplication::clipboard()->setText(QStringLiteral("newer"));
    auto& view = make();
    launcher->setPage(LauncherPage::clipboard);
    // Row 1 is the older text, as the newest copy comes first.
    const QRect second = view.list().visualRect(view.list().model()->index(1, 0));
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("older"));
    EXPECT_EQ(history->entries().front().title(), QStringLiteral("older"));
    // Pasting back moves the entry to the front and does not add a third one.
    EXPECT_EQ(history->entries().size(), 2u);
}

} // namespace
} // namespace vesk::test
