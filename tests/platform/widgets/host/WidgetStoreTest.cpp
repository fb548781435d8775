// The placed widgets' file: a round trip, and a damaged file kept aside while the host starts empty.
#include "platform/widgets/host/WidgetStore.h"
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace vesk;
using platform::widgets::PlacedWidget;
using platform::widgets::WidgetStore;

namespace {

// A file that can't be opened reads as empty, so comparing with non-empty bytes also fails when
// the file is missing.
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WidgetStore, KeepsEveryFieldOfEveryWidget)
{
    WidgetStore store(WidgetStore::defaultPath());
    EXPECT_TRUE(store.path().endsWith(QStringLiteral("/gr.marovin.vesk.widget/widgets.json")));
    // Nothing has been saved yet, so loading has to give an empty list.
    EXPECT_TRUE(store.load().empty());
    // The two widgets differ in every field and cover a fractional and a negative coordinate, an
    // empty and a filled configuration, and switches of both values.
    const std::vector<PlacedWidget> widgets{
        {QUuid::createUuid(), QStringLiteral("vesk.clock"), QStringLiteral("medium"),
            QStringLiteral("37D8832A-2D66-02CA-B9F7-8F30A301B230"), Point{24.5, 300}, {}},
        {QUuid::createUuid(), QStringLiteral("vesk.overview"), QStringLiteral("extraLarge"), QStringLiteral("HDMI-1"),
            Point{-10, 0}, {{QStringLiteral("showAudio"), false}, {QStringLiteral("showPower"), true}}},
    };
    ASSERT_TRUE(store.save(widgets));
    // A second store on the same path does the reading, so the comparison rests on the file and
    // not on anything the first store remembers.
    EXPECT_EQ(WidgetStore(store.path()).load(), widgets);
}

TEST(WidgetStore, AFileThatDoesNotDecodeIsKeptAsideAndReadsEmpty)
{
    const QString path = test::TestEnvironment::current().configHome() + QStringLiteral("/widgets.json");
    // This is well-formed JSON whose id is no UUID, so it gets past the parser and has to be
    // turned down when the widget is decoded.
    const QByteArray damaged = R"({"widgets": [{"id": "not a uuid", "kind": "vesk.clock"}]})";
    ASSERT_TRUE(test::writeFixture(path, damaged));
    WidgetStore store(path);
    {
        // The scope limits the expected warning to the first load; the load after saving runs
        // outside it.
        test::ExpectedWarnings warnings("vesk.platform.widgets");
        EXPECT_TRUE(store.load().empty());
        EXPECT_EQ(warnings.count(), 1);
    }
    EXPECT_EQ(contents(path + QStringLiteral("-unreadable")), damaged);
    // Saving replaces the damaged file; its copy stays.
    ASSERT_TRUE(store.save({}));
    EXPECT_TRUE(store.load().empty());
    EXPECT_EQ(contents(path + QStringLiteral("-unreadable")), damaged);
}
