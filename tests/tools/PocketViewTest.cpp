/*
 * Drives a PocketView over a DeskPocket through clicks, menu actions, drag events and typed text,
 * then checks what the view shows against what the pocket holds. The fixture sends file and https
 * URLs to a recorder, so opening an item leaves a URL to compare instead of starting a program.
 * Widgets are found by object name, which makes those names part of the contract between view and
 * tests. After a change to the pocket, flush() must run before cards are counted or looked up
 * again.
 */
#include "app/tools/PocketView.h"

#include "app/tools/DeskPocket.h"
#include "shared/AtomicFile.h"
#include "shared/design/FittedLabel.h"
#include "tests/panel/TileRender.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace vesk;
using namespace vesk::test;

namespace {

// Where the desktop would open items.
class Opened : public QObject {
    Q_OBJECT

public:
    // In the order they were opened; tests compare the whole list or its last entry.
    std::vector<QUrl> urls;

public slots:
    // Qt calls this by the name given to setUrlHandler, so it must stay a slot called "open" that
    // takes one QUrl.
    void open(const QUrl& url) { urls.push_back(url); }
};

class PocketViewTest : public testing::Test {
protected:
    PocketViewTest()
    {
        // URL handlers hold for the whole process, so they are set before the view exists and
        // taken back in the destructor.
        for (const char* scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
        file = QUrl::fromLocalFile(TestEnvironment::current().makeFolder(QStringLiteral("kept"))
            + QStringLiteral("/A rather long report name for the card.pdf"));
        // The file has to exist on disk: opening it is expected to work until a test deletes it.
        AtomicFile::write(file.toLocalFile(), "pdf");
        shelf = std::make_unique<PocketView>(pocket, &host.window);
        shelf->resize(496, 260);
    }
    ~PocketViewTest() override
    {
        // The recorder dies with the fixture, and a handler left behind would still name it in the
        // next test.
        for (const char* scheme : {"file", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QWidget* dropArea() const { return shelf->findChild<QWidget*>(QStringLiteral("pocket-drop-area")); }
    // Good for counting; a test that needs the card at a given place asks the grid layout instead.
    std::vector<QWidget*> cards() const
    {
        const auto found = shelf->findChildren<QWidget*>(QStringLiteral("pocket-card"));
        return {found.begin(), found.end()};
    }
    // Widgets dropped with deleteLater() stay children until their deferred deletion is delivered,
    // and findChildren() would still return them. No event loop runs here, so the deletions are
    // sent by hand, for all objects.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    QString message() const
    {
        auto* line = shelf->findChild<FittedLabel*>(QStringLiteral("pocket-message"));
        // A view without a message line reads as empty text, so a comparison fails instead of
        // crashing.
        return line ? line->text() : QString();
    }
    // The texts of a card's menu in order, with "-" for a separator, so that one comparison covers
    // entries, order and grouping.
    static std::vector<QString> menuOf(QWidget& card)
    {
        std::vector<QString> items;
        for (QAction* action : card.findChild<QToolButton*>(QStringLiteral("pocket-item-options"))->menu()->actions())
            items.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
        return items;
    }

    Host host{VeskFinish::graphite, ColorScheme::dark};
    DeskPocket pocket;
    Opened opened;
    QUrl file;
    const QUrl link{QStringLiteral("https://example.org/page")};
    // Declared last and so destroyed first, while the pocket it shows and its parent window are
    // still alive.
    std::unique_ptr<PocketView> shelf;
};

} // namespace

TEST_F(PocketViewTest, EmptyShelfInvitesDropsAndItemsBecomeCardsInTwoColumns)
{
    EXPECT_EQ(shelf->count(), QStringLiteral("0/20"));
    EXPECT_NE(shelf->findChild<QWidget*>(QStringLiteral("pocket-empty")), nullptr);
    EXPECT_TRUE(cards().empty());
    render(*shelf, QStringLiteral("pocket-shelf-empty"));

    pocket.add(file);
    pocket.add(link);
    pocket.add(QUrl(QStringLiteral("https://example.com/other")));
    // The view may have replaced cards or the empty notice; the old ones must be gone before they
    // are counted.
    flush();
    EXPECT_EQ(shelf->count(), QStringLiteral("3/20"));
    EXPECT_EQ(shelf->findChild<QWidget*>(QStringLiteral("pocket-empty")), nullptr);
    ASSERT_EQ(cards().size(), 3u);
    auto* grid = shelf->findChild<QGridLayout*>();
    ASSERT_NE(grid, nullptr);
    // Three cards in two columns fill row 0 and the first cell of row 1, hence two rows.
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->rowCount(), 2);
    render(*shelf, QStringLiteral("pocket-shelf-items"));

    // A file card's menu reveals it; a link card's does not. Removing takes the card away.
    QWidget* fileCard = grid->itemAtPosition(0, 0)->widget();
    QWidget* linkCard = grid->itemAtPosition(0, 1)->widget();
    EXPECT_EQ(fileCard->findChild<QWidget*>(QStringLiteral("pocket-item"))->accessibleName(),
        QStringLiteral("A rather long report name for the card.pdf"));
    EXPECT_EQ(
        linkCard->findChild<QWidget*>(QStringLiteral("pocket-item"))->accessibleName(), QStringLiteral("example.org"));
    EXPECT_EQ(menuOf(*fileCard), (std::vector<QString>{"Open", "Show in Folder", "-", "Remove from Pocket"}));
    EXPECT_EQ(menuOf(*linkCard), (std::vector<QString>{"Open", "-", "Remove from Pocket"}));
    // Removal is the last entry in both kinds of menu, so back() finds it without counting
    // separators.
    linkCard->findChild<QToolButton*>()->menu()->actions().back()->trigger();
    flush();
    // The middle of three items went, and the other two keep their order.
    EXPECT_EQ(pocket.items(), (std::vector<QUrl>{file, QUrl(QStringLiteral("https://example.com/other"))}));
    EXPECT_EQ(shelf->count(), QStringLiteral("2/20"));
}

TEST_F(PocketViewTest, DoubleClickAndMenuOpenTheItemAndAMissingFileSaysSo)
{
    pocket.add(file);
    flush();
    QWidget* handle = shelf->findChild<QWidget*>(QStringLiteral("pocket-item"));
    ASSERT_NE(handle, nullptr);
    QTest::mouseDClick(handle, Qt::LeftButton);
    EXPECT_EQ(opened.urls, std::vector<QUrl>{file});

    QWidget* card = shelf->findChild<QWidget*>(QStringLiteral("pocket-card"));
    card->findChild<QToolButton*>()->menu()->actions()[1]->trigger(); // Show in Folder
    // The folder is opened, not the file: dropping the file name and the trailing slash turns
    // ".../kept/name.pdf" into ".../kept".
    EXPECT_EQ(opened.urls.back(), file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));

    // The file vanishes without the pocket being told, so its card is still there and its menu can
    // still be used.
    QFile::remove(file.toLocalFile());
    card->findChild<QToolButton*>()->menu()->actions()[0]->trigger();
    // Still the double click and the folder from before: the failed open never reached the
    // handler.
    EXPECT_EQ(opened.urls.size(), 2u);
    EXPECT_EQ(message(), QStringLiteral("Item unavailable. Add it again to restore access."));
}

TEST_F(PocketViewTest, TheDropAreaLightsUpForWhatPocketCanTakeAndKeepsTheDrop)
{
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool taken;
    };
    // The link comes as plain text with spaces around it and without a URL entry, so the text
    // itself has to be trimmed and recognised.
    const std::vector<Case> cases{
        {"files", [this](QMimeData& d) { d.setUrls({file}); }, true},
        {"a link as text", [](QMimeData& d) { d.setText(QStringLiteral(" https://example.net/ ")); }, true},
        {"plain words", [](QMimeData& d) { d.setText(QStringLiteral("just words")); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pocket is shared by all the cases, so each accepted drop is measured as growth by
        // one.
        const std::size_t before = pocket.items().size();
        QMimeData data;
        c.fill(data);
        // The event keeps just a pointer to the data, which must outlive both the enter and the
        // drop.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dropArea(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        EXPECT_EQ(shelf->targeted(), c.taken);
        // A widget that refuses the enter gets no drop from Qt, so none is sent here either.
        if (!c.taken)
            continue;
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dropArea(), &drop);
        EXPECT_FALSE(shelf->targeted());
        EXPECT_EQ(pocket.items().size(), before + 1);
    }
}

TEST_F(PocketViewTest, TheLinkPopUpAddsOnlyWebLinksAndKeepsTheTextOnCancel)
{
    auto* field = shelf->findChild<QLineEdit*>(QStringLiteral("pocket-link-field"));
    auto* confirm = shelf->findChild<QAbstractButton*>(QStringLiteral("pocket-link-confirm"));
    ASSERT_NE(field, nullptr);
    shelf->findChild<QAbstractButton*>(QStringLiteral("pocket-add-link"))->click();
    EXPECT_TRUE(shelf->addingLink());
    EXPECT_TRUE(shelf->linkPopover()->isVisible());

    field->setText(QStringLiteral("not a link"));
    EXPECT_FALSE(confirm->isEnabled());
    // Return is a second way to confirm besides the button, and it must refuse the same text.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(pocket.items().empty());

    field->setText(QStringLiteral("https://example.org/a"));
    shelf->findChild<QAbstractButton*>(QStringLiteral("pocket-link-cancel"))->click();
    EXPECT_FALSE(shelf->addingLink());
    // Cancelling closes the pop-up but leaves the typed text, which the next opening relies on.
    EXPECT_EQ(shelf->link(), QStringLiteral("https://example.org/a"));

    shelf->setAddingLink(true);
    // The kept text is valid, so confirming is possible at once, without typing again.
    EXPECT_TRUE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(pocket.items(), std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/a"))});
    EXPECT_FALSE(shelf->addingLink());
    EXPECT_FALSE(shelf->linkPopover()->isVisible());
    // Unlike cancelling, a successful add empties the field for the next link.
    EXPECT_TRUE(shelf->link().isEmpty());
}

#include "PocketViewTest.moc"
