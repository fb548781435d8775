// The cleanup section over a real controller: the queued executor, the simulated widget center and
// real folders in the test's home.
#include "app/storage/CacheCleanupView.h"

#include "app/storage/CacheCleanup.h"
#include "shared/Measures.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
#include "shared/design/FittedLabel.h"
#include "shared/design/InkText.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/storage/CleanupFixture.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QMessageBox>

#include <gtest/gtest.h>

namespace vesk {
namespace {

using test::Host;

// Finds a button by its exact text, for those the box has no standard identifier for. Returns null
// when there is none, so callers assert the result before clicking.
QAbstractButton* buttonNamed(QMessageBox* box, const QString& text)
{
    for (QAbstractButton* button : box->buttons())
        if (button->text() == text)
            return button;
    return nullptr;
}

using test::makeFile;

// Adds the view and its window to the controller fixture. The view holds a reference to the
// controller and is a child of the window, which dictates the order in which the three may be
// replaced.
class CleanupView : public test::CleanupFixture {
protected:
    // The view goes first, since it refers to the controller that the base is about to replace.
    // Afterwards there is no view until show() is called again.
    void makeController() override
    {
        view.reset();
        CleanupFixture::makeController();
    }

    // Puts a new view of the current controller on screen. The old view is dropped before the old
    // window: a Qt parent deletes its children, and the view's pointer would then delete it a
    // second time.
    CacheCleanupView& show(VeskFinish finish = VeskFinish::graphite, ColorScheme scheme = ColorScheme::light)
    {
        view.reset();
        host = std::make_unique<Host>(finish, scheme);
        view = std::make_unique<CacheCleanupView>(*cleanup, &host->window);
        host->window.show();
        fit();
        return *view;
    }
    // Gives the view the height its present content needs at a width of 560. No event loop runs
    // here, so layout requests are delivered by hand: first so that the height is computed from
    // current content, then so that the children take their places in the new size. Needed after
    // each change of state that is rendered.
    void fit()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        view->resize(560, view->heightForWidth(560));
        host->window.resize(view->size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }

    // Looks a child up by object name and type; null when there is no such child.
    template <typename T = QWidget>
    T* find(const char* name) const
    {
        return view->findChild<T*>(QString::fromLatin1(name));
    }
    // Asks for visibility relative to the view, so the state of the window does not matter. A name
    // that is not found counts as not shown, so a misspelled name would let an expectation of "not
    // shown" pass.
    bool shown(const char* name) const
    {
        auto* widget = find(name);
        return widget && widget->isVisibleTo(view.get());
    }
    // Takes disabled parents into account, up to the window. The widget must exist, as the result
    // of find() is used unchecked; the same holds for text().
    bool enabled(const char* name) const { return find(name)->isEnabled(); }
    QString text(const char* name) const { return find<QAbstractButton>(name)->text(); }
    void click(const char* name)
    {
        auto* button = find<QAbstractButton>(name);
        // Qt ignores click() on a disabled button, so without this check the test would go on as
        // if the click had worked. A failure leaves this helper only, not the calling test.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    // Declared before the view so that it is destroyed after it; the other way round the window
    // would delete a view that its pointer still owns.
    std::unique_ptr<Host> host;
    std::unique_ptr<CacheCleanupView> view;
};

TEST_F(CleanupView, EveryStateInBothFinishesAndSchemes)
{
    // The sizes fix the order: big.bin is candidate 0 and small.bin candidate 1, the one that the
    // "moving" case takes.
    makeFile(home + QStringLiteral("/.cache/app/big.bin"), 3000);
    makeFile(home + QStringLiteral("/.cache/app/sub/small.bin"), 20);
    QDir().mkpath(home + QStringLiteral("/.cache/empty"));
    // A state to reach and what the section must show in it. The cases build on each other, so
    // their order matters and none can be run alone.
    struct Case {
        const char* name;
        std::function<void()> reach;
        bool scan, forget, summary, block, busy; // scan: "Scan Cache" can be pressed
    };
    // Work is deliberately left pending between cases: "chosen" queues a scan, "scanning" advances
    // it by one turn and "scanned" finishes it. "moving" leaves its move in the queue for the next
    // case to finish.
    const std::vector<Case> cases = {
        {"no-status", [] {}, false, false, false, false, false},
        {"needs-folder", [&] { cleanup->scan(); }, false, false, false, false, false},
        {"chosen", [&] { choose(QStringLiteral(".cache/app"), false); }, true, true, false, false, false},
        {"scanning", [&] { executor.turn(); }, false, true, false, false, true},
        {"scanned", [&] { executor.drain(); }, true, true, true, true, false},
        {"moving", [&] { cleanup->trash({cleanup->candidates()[1].url}); }, false, true, true, true, true},
        {"nothing-eligible",
            [&] {
                // Finishes the move left by the previous case; a new folder is not asked for while
                // the controller is busy.
                executor.drain();
                choose(QStringLiteral(".cache/empty"));
                executor.drain();
            },
            true, true, true, false, false},
        {"failed-scan",
            [&] {
                // The folder is empty, so a plain rmdir removes it. The next scan fails, but the
                // folder is still remembered, hence "Scan Cache" and the forget button stay
                // available.
                QDir().rmdir(home + QStringLiteral("/.cache/empty"));
                cleanup->scan();
                executor.drain();
            },
            true, true, false, false, false},
    };
    // One view per finish and scheme, on screen before the first state: each follows the controller.
    struct Shown {
        VeskFinish finish;
        ColorScheme scheme;
        std::unique_ptr<Host> host;
        std::unique_ptr<CacheCleanupView> view;
    };
    std::vector<Shown> views;
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            auto shownHost = std::make_unique<Host>(finish, scheme);
            auto shownView = std::make_unique<CacheCleanupView>(*cleanup, &shownHost->window);
            shownHost->window.show();
            // Moving the pointers does not move the window or the view, so the view's parent stays
            // valid while the vector grows.
            views.push_back({finish, scheme, std::move(shownHost), std::move(shownView)});
        }
    for (const Case& c : cases) {
        c.reach();
        for (Shown& one : views) {
            // The pair is lent to the fixture's members, because fit(), find() and shown() work on
            // those. It is handed back at the end of the round; the checks in between are
            // expectations, which do not leave the loop.
            host = std::move(one.host);
            view = std::move(one.view);
            fit();
            const std::string what = std::string(c.name) + " " + std::string(rawValue(one.finish));
            EXPECT_EQ(enabled("cache-scan"), c.scan) << what;
            EXPECT_EQ(shown("cache-forget"), c.forget) << what;
            EXPECT_EQ(shown("cache-summary"), c.summary) << what;
            EXPECT_EQ(shown("cache-candidates"), c.block) << what;
            EXPECT_EQ(shown("cache-progress"), c.busy) << what;
            // Enabled relative to the view, so that a disabled parent inside the section counts
            // but nothing above it does.
            EXPECT_EQ(find("cache-browser")->isEnabledTo(view.get()), !c.busy) << what;
            EXPECT_EQ(find("cache-open-trash")->isEnabledTo(view.get()), !c.busy) << what;
            // One-click emptying is not enabled in any of the cases, so the offer to enable it
            // stays and the command itself stays hidden.
            EXPECT_TRUE(shown("cache-enable-one-click")) << what;
            EXPECT_FALSE(shown("cache-empty-trash")) << what;
            if (c.block) {
                // Holds for "moving" as well: the ticks can still be changed while a move is under
                // way.
                EXPECT_TRUE(find("cache-select-all")->isEnabledTo(view.get())) << what;
                EXPECT_TRUE(find("cache-list")->isEnabledTo(view.get())) << what;
            }
            const QImage image = test::render(*view,
                QStringLiteral("cache-cleanup-%1-%2-%3")
                    .arg(QString::fromUtf8(c.name), rawText(one.finish),
                        one.scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light")));
            if (c.block) {
                // Nothing ticked: the first row's box is drawn on the surface, not the active fill.
                auto* list = find<QListView>("cache-list");
                // A point inside the first row's tick box, converted from the list's viewport to
                // the view, since the image covers the whole view.
                const QPoint box = list->viewport()->mapTo(view.get(), QPoint(7, 10));
                // The colour has to differ clearly from the active fill; an exact comparison would
                // depend on how the box is blended.
                EXPECT_GT(test::distance(image.pixelColor(box), activeFill(one.finish, one.scheme)), 30) << what;
            }
            one.host = std::move(host);
            one.view = std::move(view);
        }
    }
    // The states' notices: the failed scans name their reasons.
    EXPECT_TRUE(cleanup->notice());
}

TEST_F(CleanupView, TheSummaryShowsTheFolderNameLiterally)
{
    // The name contains a percent sign and "%1". If it were inserted with one arg() call and
    // followed by another, the second would replace the "%1" inside the name.
    makeFile(home + QStringLiteral("/.cache/50% %1 off/a"), 1200);
    makeFile(home + QStringLiteral("/.cache/50% %1 off/b"), 300);
    choose(QStringLiteral(".cache/50% %1 off"));
    executor.drain();
    show();
    // 1200 + 300 = 1500 bytes, formatted by the same function the application uses, so the test
    // does not fix the wording of sizes.
    EXPECT_EQ(
        find<InkText>("cache-summary")->text(), QStringLiteral("50% %1 off · 2 files · ") + Measures::bytes(1500));
    EXPECT_FALSE(shown("cache-notice"));
    // With the folder gone the next scan fails, which produces the notice that was absent before.
    QDir(home + QStringLiteral("/.cache/50% %1 off")).removeRecursively();
    cleanup->scan();
    executor.drain();
    EXPECT_TRUE(shown("cache-notice"));
    EXPECT_EQ(find<FittedLabel>("cache-notice")->text(), *cleanup->notice());
}

TEST_F(CleanupView, TheMoveCountsTheTicksAndMovesWhatWasTickedWhenConfirmed)
{
    // The character code is added to the size: a is 197 bytes, b 198 and c 199. Largest first,
    // candidate 0 is therefore "c" and candidate 1 is "b".
    for (const char* name : {"a", "b", "c"})
        makeFile(home + QStringLiteral("/.cache/app/") + QLatin1String(name), 100 + name[0]);
    choose(QStringLiteral(".cache/app"));
    executor.drain();
    show();
    EXPECT_TRUE(enabled("cache-select-all"));
    EXPECT_FALSE(enabled("cache-clear-selection"));
    EXPECT_FALSE(enabled("cache-move"));
    EXPECT_EQ(text("cache-move"), QStringLiteral("Move 0 to Trash"));

    // A copy, because the rescan after the move replaces the controller's list while these URLs
    // are still needed.
    const auto candidates = cleanup->candidates();
    view->setTicked(candidates[0].url, true);
    EXPECT_EQ(text("cache-move"), QStringLiteral("Move 1 to Trash"));
    fit();
    test::render(*view, QStringLiteral("cache-cleanup-one-ticked"));
    click("cache-move");
    // The click returns with the box still open, so the test can inspect it and press its buttons
    // itself.
    QMessageBox* box = view->trashConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Move 1 cache files to the Trash?"));
    ASSERT_TRUE(box->button(QMessageBox::Cancel));
    QAbstractButton* move = buttonNamed(box, QStringLiteral("Move to Trash"));
    ASSERT_TRUE(move);
    EXPECT_EQ(box->buttonRole(move), QMessageBox::DestructiveRole);
    move->click();
    // Ticked after the confirmation: not part of the move.
    view->setTicked(candidates[1].url, true);
    executor.drain();
    EXPECT_EQ(cleanup->notice(), QStringLiteral("Moved 1 files to the Trash."));
    // Three files less the one that was ticked when the move was confirmed; "b" was ticked too
    // late and stays.
    EXPECT_EQ(cleanup->candidates().size(), 2u);
    EXPECT_TRUE(view->selected().empty()) << "the rescan's candidates start unticked";

    click("cache-select-all");
    EXPECT_EQ(view->selected().size(), 2u);
    click("cache-clear-selection");
    EXPECT_TRUE(view->selected().empty());
}

TEST_F(CleanupView, ARescanWithTheSameFilesInAnotherOrderEmptiesTheSelection)
{
    makeFile(home + QStringLiteral("/.cache/app/a"), 200);
    makeFile(home + QStringLiteral("/.cache/app/b"), 100);
    choose(QStringLiteral(".cache/app"));
    executor.drain();
    show();
    click("cache-select-all");
    ASSERT_EQ(view->selected().size(), 2u);
    // Growing b from 100 to 300 bytes puts it ahead of a with its 200. The URLs are the same two
    // as before, so comparing them as a set would miss the change.
    QFile(home + QStringLiteral("/.cache/app/b")).resize(300);
    cleanup->scan();
    executor.drain();
    EXPECT_EQ(cleanup->candidates()[0].name, QStringLiteral("b"));
    EXPECT_TRUE(view->selected().empty());
}

TEST_F(CleanupView, OneClickIsConfirmedOnceThenEmptiesWithoutAsking)
{
    show();
    click("cache-enable-one-click");
    QMessageBox* box = view->oneClickConfirmation();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text(), QStringLiteral("Enable one-click Empty Trash?"));
    EXPECT_EQ(box->informativeText(),
        QStringLiteral(
            "Empty Trash permanently deletes everything in the Trash. Once enabled, one click runs the command."));
    fit();
    test::render(*view, QStringLiteral("cache-cleanup-confirm-one-click"));
    box->button(QMessageBox::Cancel)->click();
    EXPECT_FALSE(cleanup->busy());

    // Deferred deletions wait for an event loop, which does not run here. Delivering them lets a
    // dismissed box that was scheduled for deletion go before the next one is opened and looked
    // up.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click("cache-enable-one-click");
    box = view->oneClickConfirmation();
    ASSERT_TRUE(box);
    buttonNamed(box, QStringLiteral("Allow"))->click();
    // Allowing it does not switch it on at once: the Trash is checked in a queued task, and the
    // buttons are disabled meanwhile.
    EXPECT_FALSE(find("cache-open-trash")->isEnabledTo(view.get())) << "the check runs";
    executor.drain();
    EXPECT_TRUE(shown("cache-empty-trash"));
    EXPECT_TRUE(shown("cache-disable-one-click"));
    EXPECT_FALSE(shown("cache-enable-one-click"));
    EXPECT_EQ(find<FittedLabel>("cache-notice")->text(), CacheCleanup::emptyTrashEnabledNotice);
    fit();
    test::render(*view, QStringLiteral("cache-cleanup-one-click-on"));

    click("cache-empty-trash");
    EXPECT_TRUE(cleanup->busy());
    // The controller is already busy and no confirmation was opened: the single click was enough.
    EXPECT_FALSE(view->findChild<QMessageBox*>(QStringLiteral("cache-confirm-trash")));
    executor.drain();
    EXPECT_EQ(cleanup->notice(), CacheCleanup::trashEmptied);
    click("cache-disable-one-click");
    EXPECT_TRUE(shown("cache-enable-one-click"));
}

TEST_F(CleanupView, ARememberedFolderIsScannedOnceWhenTheSectionAppears)
{
    makeFile(home + QStringLiteral("/.cache/app/a"), 200);
    choose(QStringLiteral(".cache/app"));
    executor.drain();
    makeController(); // a new run: the status file and the bookmark survive, the candidates do not
    ASSERT_TRUE(cleanup->candidates().empty());
    show();
    // Appearing on screen started the scan; nothing in the test asked for it.
    EXPECT_TRUE(cleanup->busy());
    EXPECT_EQ(executor.pending(), 1u);
    executor.drain();
    EXPECT_EQ(cleanup->candidates().size(), 1u);
    // Hiding and showing the window makes the section appear a second time, now with a candidate
    // already loaded.
    host->window.hide();
    host->window.show();
    EXPECT_FALSE(cleanup->busy()) << "loaded candidates are not scanned again";
    EXPECT_EQ(executor.pending(), 0u);
}

} // namespace
} // namespace vesk
