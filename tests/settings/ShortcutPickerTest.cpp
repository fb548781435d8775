// The application sheet through its widgets, on a simulated workspace and the queued executor.
#include "app/settings/AppNameFilter.h"
#include "app/settings/ShortcutPicker.h"

#include "platform/executor/QueuedExecutor.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "shared/design/ControlButton.h"
#include "tests/shared/design/ViewRender.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// Takes the application sheet through its life: showing it queues one scan of the workspace, and
// the list arrives only when the test drains the executor. That lets the cases type, close or
// destroy the sheet before, between or after those steps. Once loaded, the search text narrows
// matches(), and row widgets are made for the matches that come into view. Picks and browse
// requests leave the sheet as signals. The printer sits in the global namespace beside QString, so
// that gtest finds it by argument lookup and failed comparisons show readable text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace vesk::test {
namespace {

class Picker : public ::testing::Test {
protected:
    Picker()
    {
        // The names are chosen to tell the search rules apart: the same stem with and without an
        // accent, a name with ß, and an id, Nautilus, that shares no word with its name, Files.
        for (const auto& [id, name] :
            std::vector<std::pair<const char*, const char*>>{{"org.gnome.TextEditor", "Text Editor"},
                {"org.example.Editeur", "Éditeur"}, {"org.example.Editor", "Editor"}, {"org.gnome.Nautilus", "Files"},
                {"org.example.Big", "Big Text"}, {"org.example.Strasse", "Straße"}})
            workspace.install(QString::fromLatin1(id) + QStringLiteral(".desktop"), QString::fromUtf8(name));
    }

    // Replaces the sheet of an earlier call, which is destroyed in the assignment, so a reference
    // kept from that call must not be used afterwards.
    ShortcutPicker& make(std::set<QString> existing = {}, QWidget* parent = nullptr)
    {
        picker = std::make_unique<ShortcutPicker>(std::move(existing), workspace, executor, parent);
        return *picker;
    }
    // Walks the matches in order and keeps those whose row exists and is not hidden, since a match
    // alone does not prove that a row was made. Each is named by the id part before the suffix:
    // org.example.Big.desktop gives Big.
    QStringList visibleRows() const
    {
        QStringList ids;
        for (const AppShortcut* match : picker->matches()) {
            auto* row = picker->findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-") + match->id);
            if (row && row->isVisibleTo(picker.get()))
                ids << match->id.section(u'.', -2, -2);
        }
        return ids;
    }
    // Dereferenced unchecked, so the label has to exist even while it is hidden.
    QLabel& noMatch() const { return *picker->findChild<QLabel*>(QStringLiteral("shortcut-no-match")); }
    QLineEdit& search() const { return *picker->findChild<QLineEdit*>(QStringLiteral("shortcut-search")); }

    platform::workspace::SimulatedWorkspace workspace;
    platform::executor::QueuedExecutor executor;
    // Declared last and so destroyed first, before the workspace and executor it was built on.
    std::unique_ptr<ShortcutPicker> picker;
};

TEST_F(Picker, IsBlankWhileLoadingAndMatchesAQueryTypedBeforeTheListArrives)
{
    ShortcutPicker& p = make();
    EXPECT_EQ(p.size(), QSize(370, 370));
    p.show();
    EXPECT_EQ(executor.pending(), 1u);
    EXPECT_TRUE(visibleRows().isEmpty());
    EXPECT_FALSE(noMatch().isVisibleTo(&p));

    // The scan is still queued, so this query has nothing to match and the message appears, while
    // the empty query before it left the sheet blank.
    QTest::keyClicks(&search(), QStringLiteral("TEXT"));
    EXPECT_TRUE(noMatch().isVisibleTo(&p));
    EXPECT_EQ(noMatch().text(), QStringLiteral("No matching applications"));
    // Runs the queued scan. The waiting query is applied as the list arrives, and TEXT finds Big
    // Text and Text Editor, in that order.
    executor.drain();
    EXPECT_TRUE(p.loaded());
    EXPECT_FALSE(noMatch().isVisibleTo(&p));
    EXPECT_EQ(visibleRows(), (QStringList{QStringLiteral("Big"), QStringLiteral("TextEditor")}));

    // Showing again after hiding does not rescan.
    p.hide();
    p.show();
    EXPECT_EQ(executor.pending(), 0u);
}

TEST_F(Picker, DropsAListThatArrivesAfterTheSheetClosed)
{
    ShortcutPicker& p = make();
    p.show();
    // Closes the sheet while its scan is queued. The object still exists when the queue is
    // drained, so it has to turn the list away itself.
    p.reject();
    executor.drain();
    EXPECT_FALSE(p.loaded());
    EXPECT_TRUE(p.installed().empty());

    // A sheet gone before its list arrives is no trouble either.
    make().show();
    // This time the object is gone before the drain, so the queued work must not touch it.
    picker.reset();
    executor.drain();
}

TEST_F(Picker, FindsNamesAsTypedWithoutRegardToCaseButWithMarks)
{
    ShortcutPicker& p = make();
    p.show();
    executor.drain();
    struct Case {
        const char* query;
        QStringList found;
    };
    // The sheet's order goes by name and not by id: Nautilus, shown as Files, stands between
    // Editor and Straße, and Éditeur sorts among the plain E's.
    const QStringList all{QStringLiteral("Big"), QStringLiteral("Editeur"), QStringLiteral("Editor"),
        QStringLiteral("Nautilus"), QStringLiteral("Strasse"), QStringLiteral("TextEditor")};
    // Case is folded, so STRASSE finds Straße, but accents count, so editeur finds nothing. Spaces
    // are kept as typed: " editor" fits only inside Text Editor, and "files " fits nowhere. Ids
    // are not searched, so org.gnome and Nautilus find nothing.
    for (const auto& c : std::vector<Case>{{"", all}, {"TEXT", {QStringLiteral("Big"), QStringLiteral("TextEditor")}},
             {"editor", {QStringLiteral("Editor"), QStringLiteral("TextEditor")}},
             {"éditeur", {QStringLiteral("Editeur")}}, {"ÉDITEUR", {QStringLiteral("Editeur")}}, {"editeur", {}},
             {"Éditeur", {QStringLiteral("Editeur")}}, // typed as E and a combining accent
             {"STRASSE", {QStringLiteral("Strasse")}}, {" editor", {QStringLiteral("TextEditor")}}, {"org.gnome", {}},
             {"Nautilus", {}}, {"files ", {}}}) {
        const QString query = QString::fromUtf8(c.query);
        SCOPED_TRACE(query.toStdString());
        search().setText(query);
        EXPECT_EQ(visibleRows(), c.found);
        // The message must show exactly when no row does, in either direction.
        EXPECT_EQ(noMatch().isVisibleTo(&p), c.found.isEmpty());
    }
}

TEST(AppNameFilter, FoldsCaseByTheUsersLanguage)
{
    const AppNameFilter english(QLocale(QLocale::English));
    const AppNameFilter turkish(QLocale(QLocale::Turkish));
    EXPECT_TRUE(english.matches(QStringLiteral("istanbul"), QStringLiteral("ISTANBUL")));
    EXPECT_FALSE(turkish.matches(QStringLiteral("istanbul"), QStringLiteral("ISTANBUL")));
    EXPECT_TRUE(turkish.matches(QStringLiteral("istanbul"), QStringLiteral("İSTANBUL")));
    EXPECT_TRUE(turkish.matches(QStringLiteral("ılık"), QStringLiteral("ILIK")));
}

TEST_F(Picker, MarksTheLayoutsAppsAndHandsBackAPick)
{
    // The ids handed in are those the layout already has; their rows are listed but cannot be
    // picked.
    ShortcutPicker& p = make({QStringLiteral("org.gnome.TextEditor.desktop")});
    p.show();
    executor.drain();
    auto* had = p.findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-org.gnome.TextEditor.desktop"));
    auto* other = p.findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-org.example.Editor.desktop"));
    ASSERT_TRUE(had && other);
    EXPECT_FALSE(had->isEnabled());
    EXPECT_EQ(had->symbol(), QStringLiteral("checkmark"));
    EXPECT_TRUE(other->isEnabled());
    EXPECT_EQ(other->symbol(), QStringLiteral("plus"));
    EXPECT_EQ(had->height(), 30);

    QSignalSpy chosen(&p, &ShortcutPicker::chosen);
    // The row is disabled, so a click on it must emit nothing.
    QTest::mouseClick(had, Qt::LeftButton);
    EXPECT_EQ(chosen.count(), 0);
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 1);
    // The signal carries the id and the name together, so the receiver need not look the
    // application up again.
    EXPECT_EQ(chosen.front().front().value<AppShortcut>(),
        (AppShortcut{QStringLiteral("org.example.Editor.desktop"), QStringLiteral("Editor")}));

    QSignalSpy browse(&p, &ShortcutPicker::browseRequested);
    QTest::mouseClick(p.findChild<ControlButton*>(QStringLiteral("shortcut-browse")), Qt::LeftButton);
    EXPECT_EQ(browse.count(), 1);
    EXPECT_TRUE(p.isVisible()); // the tab closes it
}

TEST_F(Picker, DoneAndEscapeCloseWithoutAPick)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "done");
        ShortcutPicker& p = make();
        p.show();
        executor.drain();
        QSignalSpy chosen(&p, &ShortcutPicker::chosen);
        if (escape)
            QTest::keyClick(&search(), Qt::Key_Escape);
        else
            QTest::mouseClick(p.findChild<ControlButton*>(QStringLiteral("shortcut-done")), Qt::LeftButton);
        EXPECT_FALSE(p.isVisible());
        // Rejected is also the result a QDialog starts with, so it is the visibility check above
        // that proves the sheet closed.
        EXPECT_EQ(p.result(), QDialog::Rejected);
        EXPECT_EQ(chosen.count(), 0);
    }
}

TEST_F(Picker, MakesRowsOnlyAsTheyComeIntoView)
{
    // Ids are padded to four digits but names are not. With the six applications of the fixture
    // this makes 2006.
    for (int i = 0; i < 2000; ++i)
        workspace.install(QStringLiteral("app%1.desktop").arg(i, 4, 10, QChar(u'0')), QStringLiteral("App %1").arg(i));
    ShortcutPicker& p = make();
    p.show();
    executor.drain();
    ASSERT_EQ(p.matches().size(), 2006u);
    // Counts the row widgets that exist, hidden ones included, and so measures what was built and
    // not what is seen.
    const auto made = [&] { return p.findChildren<ShortcutPickRow*>().size(); };
    // A sheet 370 high has room for little more than a dozen rows of 30, so 60 leaves slack and is
    // still far below 2006.
    EXPECT_LT(made(), 60);
    EXPECT_EQ(p.matches().front()->name, QStringLiteral("App 0"));
    // Numbers within names compare by value: plain text order would put App 10 here, straight
    // after App 1.
    EXPECT_EQ(p.matches()[2]->name, QStringLiteral("App 2"));
    EXPECT_EQ(p.matches()[10]->name, QStringLiteral("App 10"));

    auto* bar = p.findChild<QScrollArea*>()->verticalScrollBar();
    // Jumps to the end in one step, so the rows passed over must not be built on the way. The
    // later limit of 120 checks that.
    bar->setValue(bar->maximum());
    const auto* last = p.findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-") + p.matches().back()->id);
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->isVisibleTo(&p));
    // A row's position comes from its index alone, here 2005 times the pitch, although most of the
    // rows above it were never made.
    EXPECT_EQ(last->y(), int(p.matches().size() - 1) * ShortcutPicker::rowPitch);
    EXPECT_LT(made(), 120);

    // A keystroke narrows the rows already made and those it brings into view.
    search().setText(QStringLiteral("App 1999"));
    EXPECT_EQ(p.matches().size(), 1u);
    // Positions follow the index among the current matches, so the only match moves up to the top.
    EXPECT_EQ(p.findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-app1999.desktop"))->y(), 0);
}

TEST_F(Picker, Renders)
{
    for (const VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome}) {
        for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
            const QString suffix = QStringLiteral("-%1-%2").arg(QString::fromLatin1(rawValue(finish).data()),
                scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
            Host host(finish, scheme);
            host.window.resize(500, 500);
            host.window.show();
            // Parented to the host's window, from which the sheet is to take the finish and scheme
            // of this pass.
            ShortcutPicker& p = make({QStringLiteral("org.example.Editor.desktop")}, &host.window);
            p.show();
            // Taken before the executor is drained, so it shows the sheet still waiting for its
            // list.
            const QImage loading = render(p, QStringLiteral("shortcut-picker-loading") + suffix);
            // The window's ground shows in its scheme.
            EXPECT_LE(distance(pixel(loading, 5, 5), Finish::base(scheme)), 2);
            executor.drain();
            // Finds Editor and Text Editor but not Éditeur, whose accent counts, so Editor's row
            // comes first.
            search().setText(QStringLiteral("edit"));
            const QImage filtered = render(p, QStringLiteral("shortcut-picker-filtered") + suffix);
            // Text ink in the row of the first match, none below the last.
            const auto* first =
                p.findChild<ShortcutPickRow*>(QStringLiteral("shortcut-pick-org.example.Editor.desktop"));
            ASSERT_TRUE(first);
            // A strip starting 8 pixels into the row, where its content should leave marks on the
            // ground.
            const QRect rowRect(first->mapTo(&p, QPoint(8, 0)), QSize(60, 30));
            int inked = 0;
            for (int y = rowRect.top(); y < rowRect.bottom(); ++y)
                for (int x = rowRect.left(); x < rowRect.right(); ++x)
                    inked += distance(pixel(filtered, x, y), Finish::base(scheme)) > 60;
            // Counted are pixels more than 60 away from the ground colour, so faint edges do not
            // pass for text.
            EXPECT_GT(inked, 20);
            search().setText(QStringLiteral("zzz"));
            render(p, QStringLiteral("shortcut-picker-none") + suffix);
            EXPECT_TRUE(noMatch().isVisibleTo(&p));
            // The sheet is a child of the host's window, which dies at the end of this pass. Left
            // in place, it would be deleted by its parent and then a second time through the
            // pointer.
            picker.reset();
        }
    }
}

} // namespace
} // namespace vesk::test
