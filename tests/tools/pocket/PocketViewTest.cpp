/*
 * Drives a PocketView built on a real DeskPocket and an AirDropSender over a simulated Bluetooth
 * push, and checks what the user would see. Tests change the pocket or act on the shelf's widgets,
 * then read back cards, menus, the message line and rendered pixels. Widgets are found by object
 * name, so renaming one in the view breaks the lookups here. URLs the view opens are caught by a
 * handler and recorded. Two things need a push before they show: widgets waiting for deletion need
 * flush(), and a drop needs the executor drained.
 */
#include "app/tools/pocket/PocketView.h"

#include "app/tools/sending/AirDropSender.h"
#include "app/tools/pocket/DeskPocket.h"
#include "platform/bluetooth/ObjectPush.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "shared/AtomicFile.h"
#include "shared/design/ControlButton.h"
#include "shared/design/FinishPalette.h"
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
    // In the order they were opened, so back() is the newest and an unchanged size shows that
    // nothing was opened.
    std::vector<QUrl> urls;

public slots:
    // Qt calls this by the name passed to setUrlHandler, so it has to stay a slot called open that
    // takes one QUrl.
    void open(const QUrl& url) { urls.push_back(url); }
};

// Each test gets a fresh pocket, sender and shelf. The members are declared in order of
// dependence, because destruction runs backwards through them.
class PocketViewTest : public testing::Test {
protected:
    PocketViewTest()
    {
        // URL handlers hold for the whole process. While they are set, opening a file or https URL
        // lands in opened and starts no desktop program.
        for (const char* scheme : {"file", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &opened, "open");
        file = QUrl::fromLocalFile(TestEnvironment::current().makeFolder(QStringLiteral("kept"))
            + QStringLiteral("/A rather long report name for the card that runs on.pdf"));
        // The file has to exist on disk: opening an entry whose file is gone gives a message and
        // no URL.
        AtomicFile::write(file.toLocalFile(), "pdf");
        shelf = std::make_unique<PocketView>(pocket, &sender, &host.window);
        shelf->resize(496, 260);
    }
    // The body runs before the members are destroyed, so the handlers are gone before the object
    // they point to.
    ~PocketViewTest() override
    {
        for (const char* scheme : {"file", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QWidget* dropArea() const { return shelf->findChild<QWidget*>(QStringLiteral("pocket-drop-area")); }
    QWidget* sendButton() const { return shelf->findChild<QWidget*>(QStringLiteral("pocket-airdrop-all")); }
    QGridLayout* grid() const { return shelf->findChild<QGridLayout*>(); }
    // Ask only for cells that hold a card: itemAtPosition gives null for an empty one, and this
    // dereferences it.
    QWidget* card(int row, int column) const { return grid()->itemAtPosition(row, column)->widget(); }
    // Objects released with deleteLater stay in the widget tree until their DeferredDelete event
    // is handled. No event loop runs here, so this delivers those events for all objects at once.
    static void flush() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Empty when the line is missing or hidden. isHidden() asks whether the widget itself was
    // hidden, so this also works in tests that never show the shelf.
    QString message() const
    {
        auto* line = shelf->findChild<FittedLabel*>(QStringLiteral("pocket-message"));
        return line && !line->isHidden() ? line->text() : QString();
    }
    static QMenu* menuOf(QWidget& card)
    {
        return card.findChild<QToolButton*>(QStringLiteral("pocket-item-options"))->menu();
    }
    // The items a card's menu shows.
    static std::vector<QString> itemsOf(QWidget& card)
    {
        std::vector<QString> items;
        // Skips actions that are present but hidden, so the result is what the user could pick,
        // with a separator given as "-".
        for (QAction* action : menuOf(card)->actions())
            if (action->isVisible())
                items.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
        return items;
    }
    // Unlike itemsOf this also finds hidden actions. It gives null when no text matches, and the
    // callers trigger the result without a check.
    static QAction* item(QWidget& card, const QString& text)
    {
        for (QAction* action : menuOf(card)->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
    // How often the drop area's top edge turns from border to gap along its straight run.
    int borderBreaks()
    {
        QWidget& area = *dropArea();
        const QImage image = render(area, QStringLiteral("pocket-drop-area-edge"), Qt::black);
        int breaks = 0;
        bool inked = false;
        // Leaves out 16 pixels at both ends, where the corners are.
        for (int x = 16; x < area.width() - 16; ++x) {
            // Compares the edge pixel with the one four rows below it, inside the area. A clear
            // difference between the two means the border is drawn in this column.
            const bool here = distance(pixel(image, x, 0), pixel(image, x, 4)) > 12;
            // Counts only the step from ink to gap: columns of ink, ink, gap, gap, ink, gap give
            // 2. An unbroken line gives 0.
            breaks += inked && !here;
            inked = here;
        }
        return breaks;
    }

    Host host{VeskFinish::graphite, ColorScheme::dark};
    // Stored in a folder of the test environment, apart from the user's own settings.
    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::executor::QueuedExecutor executor;
    // Built from the defaults and the executor, so both stand above it and outlive it.
    DeskPocket pocket{*defaults, executor};
    // Offers no device until a test calls setSurvey, so a sending cannot start by default.
    platform::bluetooth::SimulatedObjectPush push;
    AirDropSender sender{push};
    Opened opened;
    QUrl file;
    const QUrl link{QStringLiteral("https://example.org/page")};
    // Declared last and therefore destroyed first, while the pocket, sender and window it was
    // given still exist.
    std::unique_ptr<PocketView> shelf;
};

} // namespace

// Follows one shelf from empty to three entries and back to two, comparing card pointers to tell a
// moved card from a rebuilt one.
TEST_F(PocketViewTest, EmptyShelfInvitesDropsAndEntriesBecomeCardsKeptByTheirId)
{
    shelf->show();
    EXPECT_EQ(shelf->count(), QStringLiteral("0/20"));
    EXPECT_FALSE(shelf->findChild<QWidget*>(QStringLiteral("pocket-empty"))->isHidden());
    EXPECT_TRUE(sendButton()->isHidden());
    EXPECT_GE(borderBreaks(), 20) << "dashed while empty";
    render(*shelf, QStringLiteral("pocket-shelf-empty"));

    ASSERT_TRUE(pocket.add(file));
    ASSERT_TRUE(pocket.add(link));
    // Taken while the link is the newest entry and so in the first cell. The next add must push
    // this same widget one cell on.
    QWidget* linkCard = card(0, 0);
    ASSERT_TRUE(pocket.add(QUrl(QStringLiteral("https://example.com/other"))));
    flush();
    EXPECT_EQ(shelf->count(), QStringLiteral("3/20"));
    EXPECT_TRUE(shelf->findChild<QWidget*>(QStringLiteral("pocket-empty"))->isHidden());
    EXPECT_FALSE(sendButton()->isHidden());
    EXPECT_EQ(sendButton()->toolTip(), QStringLiteral("Send everything in Pocket over Bluetooth"));
    EXPECT_EQ(static_cast<ControlButton*>(sendButton())->symbol(), QStringLiteral("dot.radiowaves.up.forward"));
    // One break is tolerated, as the edge may fade out near the end of the scanned run.
    EXPECT_LE(borderBreaks(), 1) << "solid with entries";
    EXPECT_EQ(grid()->columnCount(), 2);
    // Newest first over two columns: the other link is at (0, 0), this one at (0, 1) and the file
    // at (1, 0).
    EXPECT_EQ(card(0, 1), linkCard) << "the card moved with its entry, not made again";
    EXPECT_EQ(card(1, 0)->findChild<QWidget*>(QStringLiteral("pocket-item"))->accessibleName(),
        QStringLiteral("A rather long report name for the card that runs on.pdf"));
    EXPECT_EQ(
        linkCard->findChild<QWidget*>(QStringLiteral("pocket-item"))->accessibleName(), QStringLiteral("example.org"));
    EXPECT_EQ(linkCard->findChild<QToolButton*>()->accessibleName(), QStringLiteral("Options for example.org"));
    render(*shelf, QStringLiteral("pocket-shelf-items"));

    // Removing takes that card away and leaves the others.
    QWidget* fileCard = card(1, 0);
    // Triggering the action has the effect of a click in the menu without having to pop it up.
    item(*linkCard, QStringLiteral("Remove from Pocket"))->trigger();
    // Without this the removed card could still be found as a child and the count of cards below
    // would be 3.
    flush();
    EXPECT_EQ(shelf->count(), QStringLiteral("2/20"));
    // With the link gone, the file moves up from (1, 0) to (0, 1).
    EXPECT_EQ(card(0, 1), fileCard);
    EXPECT_EQ(shelf->findChildren<QWidget*>(QStringLiteral("pocket-card")).size(), 2);
}

// Opening is checked through the recorded URLs, which grow from one to three and must stay at
// three once the file is gone.
TEST_F(PocketViewTest, TheMenuFitsTheKindAndOpensRevealsOrSays)
{
    ASSERT_TRUE(pocket.add(file));
    ASSERT_TRUE(pocket.add(link));
    QWidget& linkCard = *card(0, 0);
    QWidget& fileCard = *card(0, 1);
    EXPECT_EQ(itemsOf(fileCard),
        (std::vector<QString>{"Open", "Show in Folder", "Send over Bluetooth…", "-", "Remove from Pocket"}));
    EXPECT_EQ(itemsOf(linkCard), (std::vector<QString>{"Open", "Send over Bluetooth…", "-", "Remove from Pocket"}));

    QTest::mouseDClick(fileCard.findChild<QWidget*>(QStringLiteral("pocket-item")), Qt::LeftButton);
    // Compares the whole list, so a double click that opened the file twice would fail.
    EXPECT_EQ(opened.urls, std::vector<QUrl>{file});
    item(linkCard, QStringLiteral("Open"))->trigger();
    EXPECT_EQ(opened.urls.back(), link);
    // No file manager answers on the test's bus: the containing folder opens.
    item(fileCard, QStringLiteral("Show in Folder"))->trigger();
    // The folder opens only after the file manager has failed to answer, so this waits for the
    // third URL.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.urls.size() == 3; }, 10000));
    // Dropping the file name and the slash turns /x/kept/a.pdf into /x/kept.
    EXPECT_EQ(opened.urls.back(), file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));

    QFile::remove(file.toLocalFile());
    item(fileCard, QStringLiteral("Open"))->trigger();
    EXPECT_EQ(opened.urls.size(), 3u);
    EXPECT_EQ(message(), QStringLiteral("Item unavailable. Add it again to restore access."));
}

// The pocket holds one file that still exists and one deleted after it was added, and the sender
// is tried first without and then with a device.
TEST_F(PocketViewTest, SendingHandsOverWhatResolvesAndSaysSoInTheLinuxWordsWhenItCannot)
{
    const QUrl gone = QUrl::fromLocalFile(TestEnvironment::current().home() + QStringLiteral("/gone.txt"));
    // The file exists while it is added and is deleted only afterwards, which leaves an entry that
    // no longer resolves.
    AtomicFile::write(gone.toLocalFile(), "soon gone");
    ASSERT_TRUE(pocket.add(gone));
    ASSERT_TRUE(pocket.add(file));
    QFile::remove(gone.toLocalFile());
    auto& all = *static_cast<QAbstractButton*>(sendButton());

    // No device takes files: nothing starts and the shelf says why.
    all.click();
    EXPECT_EQ(message(),
        QStringLiteral("Bluetooth sending isn’t available. Turn on Bluetooth and pair a device that receives files."));
    EXPECT_EQ(sender.chooser(), nullptr);

    // With a phone paired, everything that resolves goes to the sender, the vanished file left out.
    push.setSurvey({true, {{QStringLiteral("00:11:22:33:44:55"), QStringLiteral("Phone")}}});
    // Puts a known text in the line, so a sending that wrote or cleared the message would show.
    pocket.setMessage(QStringLiteral("Added to Pocket."));
    all.click();
    EXPECT_EQ(sender.open(), std::vector<QUrl>{file});
    EXPECT_EQ(message(), QStringLiteral("Added to Pocket.")) << "a started sending sets no message";
    ASSERT_NE(sender.chooser(), nullptr);
    sender.chooser()->close();

    // One card's menu sends that entry alone; a card that no longer resolves cannot start.
    item(*card(0, 0), QStringLiteral("Send over Bluetooth…"))->trigger();
    // The first cell holds the file, as it was added last. The second holds the deleted one.
    EXPECT_EQ(sender.open(), std::vector<QUrl>{file});
    if (sender.chooser())
        sender.chooser()->close();
    item(*card(0, 1), QStringLiteral("Send over Bluetooth…"))->trigger();
    // The phone is still paired here, so this shows that an entry that cannot be resolved gets the
    // same words as a missing device.
    EXPECT_EQ(message(),
        QStringLiteral("Bluetooth sending isn’t available. Turn on Bluetooth and pair a device that receives files."));
}

// All cases run on the same shelf and pocket, so entries from earlier rows are still there for
// later ones.
TEST_F(PocketViewTest, TheDropAreaLightsUpForWhatPocketTakesAndHandsTheDropOn)
{
    struct Case {
        const char* name;
        std::function<void(QMimeData&)> fill;
        // Whether the drag is accepted on entering, which is not yet whether the drop adds an
        // entry.
        bool taken;
        // Read only for rows that are taken, so the refused row leaves it empty.
        std::optional<QString> message;
    };
    // Plain words show the difference between the two steps: the drag is accepted as text, but the
    // drop ends in a hint and no entry. The link has spaces around it, which must not stop it from
    // being added.
    const std::vector<Case> cases{
        {"files", [this](QMimeData& d) { d.setUrls({file}); }, true, QStringLiteral("Added to Pocket.")},
        {"a link as text", [](QMimeData& d) { d.setText(QStringLiteral(" https://example.net/ ")); }, true,
            QStringLiteral("Added to Pocket.")},
        {"plain words", [](QMimeData& d) { d.setText(QStringLiteral("just words")); }, true,
            QStringLiteral("Drop a file or an http/https link.")},
        {"a colour", [](QMimeData& d) { d.setColorData(QColor(Qt::red)); }, false, {}},
    };
    shelf->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        c.fill(data);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent straight to the widget, so no real drag or window system is needed.
        QCoreApplication::sendEvent(dropArea(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        EXPECT_EQ(shelf->targeted(), c.taken);
        if (!c.taken)
            continue;
        render(*shelf, QStringLiteral("pocket-shelf-targeted"));
        // The border turns to the accent while a drag it takes hovers.
        const QImage lit = render(*dropArea(), QStringLiteral("pocket-drop-area-targeted"));
        // Samples a strip 8 pixels wide and 2 high in the middle of the top edge.
        const QColor edge = strongestInk(lit, QRectF(dropArea()->width() / 2 - 4, 0, 8, 2), Qt::black);
        EXPECT_LE(distance(edge, accent(VeskFinish::graphite, ColorScheme::dark)), 24) << edge.name().toStdString();
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(dropArea(), &drop);
        EXPECT_TRUE(drop.isAccepted());
        EXPECT_FALSE(shelf->targeted());
        // The drop leaves its work to the executor, so the message is settled only after this.
        executor.drain();
        EXPECT_EQ(message(), c.message);
    }
    // The file and the link. The words and the colour added nothing.
    EXPECT_EQ(pocket.entries().size(), 2u);
}

TEST_F(PocketViewTest, ALongMessageTakesTwoLinesAtMost)
{
    ASSERT_TRUE(pocket.add(link));
    auto* line = shelf->findChild<FittedLabel*>(QStringLiteral("pocket-message"));
    host.window.show();
    // Forces the layout now, so the height read next is a real one and not that of a widget not
    // yet laid out.
    shelf->layout()->activate();
    const int oneLine = line->height();
    QString longText;
    // 30 times 25 characters make 750, far more than two lines of a shelf this wide can hold.
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("Couldn’t keep this file. ");
    pocket.setMessage(longText);
    shelf->layout()->activate();
    EXPECT_EQ(line->lines(), 2);
    // The two bounds bracket two lines: for a line of 16 pixels the height must be above 24 and
    // below 40, so 32 passes and 48 would not.
    EXPECT_GT(line->height(), oneLine * 3 / 2);
    EXPECT_LT(line->height(), oneLine * 5 / 2);
    render(*shelf, QStringLiteral("pocket-shelf-long-message"));
}

// Goes through the pop-up's whole life: refused text, cancel, a successful add and an add to a
// full pocket.
TEST_F(PocketViewTest, TheLinkPopUpAddsOnlyWebLinksAndStaysOpenWhenPocketIsFull)
{
    auto* field = shelf->findChild<QLineEdit*>(QStringLiteral("pocket-link-field"));
    auto* confirm = shelf->findChild<QAbstractButton*>(QStringLiteral("pocket-link-confirm"));
    ASSERT_NE(field, nullptr);
    shelf->findChild<QAbstractButton*>(QStringLiteral("pocket-add-link"))->click();
    EXPECT_TRUE(shelf->addingLink());
    EXPECT_TRUE(shelf->linkPopover()->isVisible());

    field->setText(QStringLiteral("foo"));
    EXPECT_FALSE(confirm->isEnabled());
    // Return is tried as well as the button, since the key could reach the add by a path that the
    // disabled button does not block.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(pocket.entries().empty());

    field->setText(QStringLiteral("https://example.org/a"));
    shelf->findChild<QAbstractButton*>(QStringLiteral("pocket-link-cancel"))->click();
    EXPECT_FALSE(shelf->addingLink());
    EXPECT_EQ(shelf->link(), QStringLiteral("https://example.org/a")) << "Cancel keeps the text";

    shelf->setAddingLink(true);
    // The text kept by Cancel is valid, so the button is ready without any typing.
    EXPECT_TRUE(confirm->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(pocket.entries().size(), 1u);
    EXPECT_EQ(pocket.entries().front().link, QStringLiteral("https://example.org/a"));
    EXPECT_FALSE(shelf->addingLink());
    EXPECT_FALSE(shelf->linkPopover()->isVisible());
    EXPECT_TRUE(shelf->link().isEmpty());

    // Together with the link already added this makes 20, the most the pocket holds.
    for (int i = 0; i < 19; ++i)
        ASSERT_TRUE(pocket.add(QUrl(QStringLiteral("https://example.org/%1").arg(i))));
    shelf->setAddingLink(true);
    // Differs from all twenty entries, so the refusal is due to the full pocket and not to a
    // repeated link.
    field->setText(QStringLiteral("https://example.org/new"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(shelf->addingLink());
    EXPECT_TRUE(shelf->linkPopover()->isVisible());
    EXPECT_EQ(shelf->link(), QStringLiteral("https://example.org/new"));
    EXPECT_EQ(message(), QStringLiteral("Your Pocket holds 20 items. Remove one to make room."));
}

#include "PocketViewTest.moc"
