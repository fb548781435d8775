// The cleanup face: what each status says per family, the last scan in two locales, which buttons
// the row holds and in what order, and renders.
#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "shared/Measures.h"
#include "tests/widget/FaceRender.h"
#include "widget/CleanupWidgetFace.h"
#include "widget/FacePiece.h"
#include "widget/WidgetIntentButton.h"
#include "widget/WidgetLinkPill.h"

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::RenderingMode;
using platform::widgets::WidgetEnvironment;
using platform::widgets::WidgetFamily;
using Texts = CleanupWidgetFace::Texts;

namespace {

// One fixed moment for all entries and statuses, so the rendered images do not change with the day
// they are made.
const Date updated = Date::fromReference(757'000'000);

// The time zone is fixed and only the locale varies, so the results do not depend on the machine's
// own settings.
CalendarContext calendar(const char* locale)
{
    return CalendarContext::with(QTimeZone("Europe/Berlin"), QLocale(QString::fromLatin1(locale)));
}

// Rendering mode and background stay fixed here; the cleanup tests vary only the family and the
// scheme.
WidgetEnvironment environment(WidgetFamily family, ColorScheme scheme = ColorScheme::light)
{
    return WidgetEnvironment{family, scheme, RenderingMode::fullColor, true};
}

// Locale data may put a narrow no-break space (U+202F) or a no-break space (U+00A0) into a
// formatted time, for example before PM. Both become plain spaces, so the expected strings can be
// typed normally.
QString plainSpaces(QString text)
{
    return text.replace(QChar(0x202F), u' ').replace(QChar(0x00A0), u' ');
}

} // namespace

// Every case is checked twice: once on the texts computed from status and family, and once on a
// rendered face, whose buttons, pill and stamp must agree with those texts.
TEST(CleanupWidgetFace, TheStatusDecidesWhatEachFamilySays)
{
    struct Case {
        const char* name;
        std::optional<CacheWidgetStatus> status;
        WidgetFamily family;
        Texts texts;
    };
    const QString folder = QStringLiteral("Browser cache");
    const QString choose = QStringLiteral("Choose a folder in Tallowmere");
    const QString size = Measures::bytes(48'000'000);
    const QString zero = Measures::bytes(0);
    // A missing size and count mean that no scan has run, which is different from the zeros of the
    // empty status below: this one reads Ready to scan and Awaiting scan, the other a real size of
    // zero and a count of 0.
    const CacheWidgetStatus never(folder, std::nullopt, std::nullopt, updated);
    const CacheWidgetStatus scanned(folder, 48'000'000, 126, updated);
    const CacheWidgetStatus empty(folder, 0, 0, updated);
    const CacheWidgetStatus lost(folder, 48'000'000, 126, updated, true, true);
    // Although it carries a folder name, this status must read exactly like having no status at
    // all.
    const CacheWidgetStatus needs(folder, std::nullopt, std::nullopt, updated, true, false);
    // The last argument alone brings up the trash button. It differs from the flag before it,
    // which asks for a new folder and takes the scan button away.
    const CacheWidgetStatus trash(folder, 48'000'000, 126, updated, false, true);
    const Case cases[] = {
        {"none, small", std::nullopt, WidgetFamily::small,
            {"Select a cache", "", "folder.badge.plus", "Set up", "Awaiting scan", false, false, false, false}},
        {"none, medium", std::nullopt, WidgetFamily::medium,
            {"Select a cache", choose, "folder.badge.plus", "Set up", "Awaiting scan", false, false, false, false}},
        {"none, large", std::nullopt, WidgetFamily::large,
            {"Select a cache", choose, "folder.badge.plus", "Set up", "Awaiting scan", false, false, false, false}},
        {"needs a folder", needs, WidgetFamily::medium,
            {"Select a cache", choose, "folder.badge.plus", "Set up", "Awaiting scan", false, false, false, false}},
        {"never scanned", never, WidgetFamily::large,
            {"Ready to scan", folder, "folder.fill", "Review", "Awaiting scan", true, false, true, false}},
        {"scanned, small", scanned, WidgetFamily::small,
            {size, folder, "folder.fill", "Review", "126", false, false, true, false}},
        {"scanned, large", scanned, WidgetFamily::large,
            {size, folder, "folder.fill", "Review", "126", true, true, true, false}},
        {"zero", empty, WidgetFamily::large, {zero, folder, "folder.fill", "Review", "0", true, true, true, false}},
        // A folder gone since its last scan keeps the old size beside the request for a new one.
        {"lost folder", lost, WidgetFamily::large,
            {size, choose, "folder.badge.plus", "Set up", "126", false, false, false, true}},
        {"one-click trash", trash, WidgetFamily::medium,
            {size, folder, "folder.fill", "Review", "126", false, false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CleanupWidgetFace::texts(c.status, c.family), c.texts);
        CleanupWidgetFace face([] { return calendar("en_US"); });
        VeskEntry entry;
        entry.date = updated;
        entry.cleanup = c.status;
        // Turns the case name into a file name: "none, small" becomes "none,-small" when spaces
        // are replaced, then "none-small" once the comma is removed.
        test::renderFace(face, entry, environment(c.family, ColorScheme::dark),
            QStringLiteral("cleanup-%1").arg(QString::fromLatin1(c.name).replace(u' ', u'-').remove(u',')));
        // isVisibleTo() asks whether the child would show if the face did, so the check does not
        // depend on the face being on screen.
        EXPECT_EQ(face.scanButton().isVisibleTo(&face), c.texts.scan);
        EXPECT_EQ(face.trashButton().isVisibleTo(&face), c.texts.emptyTrash);
        EXPECT_TRUE(face.pill().isVisibleTo(&face));
        EXPECT_EQ(face.pill().text(), c.texts.link);
        EXPECT_EQ(face.pill().link(), QUrl(QStringLiteral("telvar-vesk://open/cleanup")));
        // The small face has no room for the stamp, and its width is checked only where it is
        // shown: 82 on large, 54 on medium.
        EXPECT_EQ(face.stamp().isVisibleTo(&face), c.family != WidgetFamily::small);
        if (c.family != WidgetFamily::small) {
            EXPECT_EQ(face.stamp().width(), c.family == WidgetFamily::large ? 82 : 54);
        }
        const auto* lastScan = face.findChild<QWidget*>(QStringLiteral("widget-cleanup-last-scan"));
        EXPECT_EQ(lastScan->isVisibleTo(&face), c.texts.lastScan);
        EXPECT_EQ(face.url(), QUrl(QStringLiteral("telvar-vesk://open/cleanup")));
    }
}

// Both calendars share one time zone, so the moment reads as 14:07 in each and only the format
// differs: a twelve-hour clock with the month first in American English, a 24-hour clock with the
// day first in German.
TEST(CleanupWidgetFace, TheLastScanInTheUsersLocale)
{
    const Date at = calendar("en_US").date(QDate(2024, 3, 5), QTime(14, 7));
    EXPECT_EQ(plainSpaces(CleanupWidgetFace::lastScan(at, calendar("en_US"))), QStringLiteral("Mar 5, 2:07 PM"));
    EXPECT_EQ(plainSpaces(CleanupWidgetFace::lastScan(at, calendar("de_DE"))), QStringLiteral("5. März, 14:07"));
}

TEST(CleanupWidgetFace, TheButtonRowHoldsScanPillAndTrashInOrder)
{
    CleanupWidgetFace face([] { return calendar("en_US"); });
    VeskEntry entry;
    entry.date = updated;
    // A scanned folder with the trash flag set is the state in which all three buttons show, which
    // the gaps below rely on.
    entry.cleanup = CacheWidgetStatus(QStringLiteral("Browser cache"), 48'000'000, 126, updated, false, true);
    test::renderFace(face, entry, environment(WidgetFamily::large), QStringLiteral("cleanup-buttons"));
    const QRect scan = face.scanButton().geometry();
    const QRect pill = face.pill().geometry();
    const QRect trash = face.trashButton().geometry();
    // The right edge of a QRect is inclusive, so one more is taken off to get the five empty
    // pixels. geometry() is relative to the parent, so these differences hold only while the
    // buttons share one.
    EXPECT_EQ(pill.left() - scan.right() - 1, 5);
    EXPECT_EQ(trash.left() - pill.right() - 1, 5);
    EXPECT_EQ(pill.height(), 29);
    EXPECT_EQ(face.scanButton().intent().name, ScanCacheWidget::name);
    EXPECT_EQ(face.scanButton().accessibleName(), QStringLiteral("Scan cache"));
    EXPECT_EQ(face.trashButton().intent().name, EmptyTrashWidget::name);
    EXPECT_EQ(face.trashButton().accessibleName(), QStringLiteral("Empty Trash permanently"));
    // Trash is the last in the row, so it would be the first to run over the edge if the labels
    // grew.
    EXPECT_TRUE(QRect(QPoint(), face.size()).contains(trash));

    // The pill asks for the module's link; the buttons for their intents.
    std::vector<QUrl> links;
    // Links and intents are collected separately, so a button that sent the wrong kind of request
    // would show up in the other list.
    QObject::connect(
        &face, &platform::widgets::WidgetContent::linkRequested, [&](const QUrl& url) { links.push_back(url); });
    std::vector<QString> intents;
    QObject::connect(&face, &platform::widgets::WidgetContent::intentRequested,
        [&](const platform::ipc::IntentRequest& intent, QAbstractButton*) { intents.push_back(intent.name); });
    // The accessors return const references and click() changes the button, hence the casts.
    const_cast<WidgetLinkPill&>(face.pill()).click();
    const_cast<WidgetIntentButton&>(face.scanButton()).click();
    // Comparing whole lists also proves that each click sent exactly one request and nothing of
    // the other kind. The trash button is not clicked.
    EXPECT_EQ(links, std::vector{QUrl(QStringLiteral("telvar-vesk://open/cleanup"))});
    EXPECT_EQ(intents, std::vector{ScanCacheWidget::name});
}

// Two finishes, two schemes and three families make twelve renders, each with a fresh entry and
// face so that nothing carries over from the one before.
TEST(CleanupWidgetFace, RendersTheGallerySampleInBothSchemesAndFinishes)
{
    for (VeskFinish finish : {VeskFinish::graphite, VeskFinish::monochrome})
        for (ColorScheme scheme : {ColorScheme::light, ColorScheme::dark})
            for (WidgetFamily family : {WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large}) {
                VeskEntry entry = VeskEntry::gallery(Module::cleanup, VeskEntry::instruments(), updated);
                // Finish and appearance are set on the entry's sample, while the scheme also goes
                // into the environment; both must name the same scheme for the picture to be
                // consistent.
                entry.sample->finish = finish;
                entry.sample->appearance = scheme == ColorScheme::dark ? VeskAppearance::dark : VeskAppearance::light;
                CleanupWidgetFace face([] { return calendar("en_US"); });
                test::renderFace(face, entry, environment(family, scheme),
                    QStringLiteral("cleanup-gallery-%1-%2-%3")
                        .arg(rawText(finish),
                            scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"),
                            rawText(family)));
                EXPECT_EQ(face.currentTexts().headline, Measures::bytes(48'000'000));
                // The sample does not offer the trash button in any family, and the file count
                // belongs to the large face alone.
                EXPECT_FALSE(face.trashButton().isVisibleTo(&face));
                EXPECT_EQ(face.findChild<QWidget*>(QStringLiteral("widget-cleanup-files"))->isVisibleTo(&face),
                    family == WidgetFamily::large);
            }
}
