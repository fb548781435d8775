// The main program's intents on its central model, asked over its socket as the widget host asks.
#include "tests/shell/model/ModelFixture.h"
#include "tests/platform/ipc/IpcFixture.h"
#include "tests/shell/intents/IntentFixture.h"

#include "app/shell/MainProgramIntents.h"
#include "app/intents/EmptyTrashWidget.h"
#include "app/intents/ScanCacheWidget.h"
#include "app/intents/WidgetMusicIntent.h"
#include "app/storage/CacheCleanup.h"
#include "platform/ipc/LocalClient.h"
#include "platform/ipc/LocalServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace vesk;
using vesk::test::Outcome;
using vesk::test::TestEnvironment;

namespace {

QString trash()
{
    return TestEnvironment::current().dataHome() + QStringLiteral("/Trash");
}

// Makes missing parent folders first. A failed ASSERT leaves only this helper; the caller goes on,
// with the test marked as failed.
void writeFile(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A Trash with a file, a folder and a link to a file outside it, each with its record.
QString fillTrash()
{
    writeFile(trash() + QStringLiteral("/files/notes.txt"));
    writeFile(trash() + QStringLiteral("/files/old/inner.txt"));
    const QString outside = TestEnvironment::current().home() + QStringLiteral("/kept.txt");
    writeFile(outside);
    // The link points at the file outside, whose path is returned so that a test can check that
    // emptying spared it.
    QFile::link(outside, trash() + QStringLiteral("/files/link"));
    for (const char* name : {"notes.txt", "old", "link"})
        writeFile(trash() + QStringLiteral("/info/") + QLatin1String(name) + QStringLiteral(".trashinfo"));
    writeFile(trash() + QStringLiteral("/directorysizes"));
    return outside;
}

QStringList entries(const QString& folder)
{
    // The System flag also lists links whose target is missing. A folder that does not exist gives
    // an empty list too, so an empty result does not prove that the folder is still there.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

} // namespace

// Holds both ends of the socket in one process. A request goes from the widget bench's registry
// through its forwarding work and `client` to `server`, on to `registry` and the model's work, and
// the result returns the same way.
class MainProgramOnModel : public vesk::test::ModelFixture {
protected:
    // The model made, its intents served on the test's main-program socket, and a widget side
    // that forwards to it.
    void serve()
    {
        // The model has to exist before its intents are served, since it is dereferenced below.
        // Tests fill the Trash and store settings before calling serve(), so the model finds them
        // when it is made.
        make();
        execution.onBegin = [this] { hooks << QStringLiteral("begin"); };
        execution.onEnd = [this] { hooks << QStringLiteral("end"); };
        serveWidgetIntents(server, registry, *model, hardware, widgets, execution);
        ASSERT_EQ(server.listen(), platform::ipc::LocalServer::Start::listening);
    }

    // Settles on each check, because the model's own work has to move on while the socket is
    // waited for. If no answer comes in 5 seconds the outcome stays not completed, which equals
    // neither a success nor a failure.
    Outcome ask(const QString& name, const json::Object& args = json::Object::object())
    {
        Outcome outcome;
        widget.registry.perform(name, args, [&](std::optional<VeskError> error) {
            outcome = error ? Outcome::failure(error->message()) : Outcome::success();
        });
        (void)QTest::qWaitFor(
            [&] {
                settle();
                return outcome.completed;
            },
            5000);
        return outcome;
    }

    // The order of the members matters: `server` goes before the registry and execution it uses,
    // and `widget` is made after the client and context it is given.
    WidgetBackgroundExecution execution;
    platform::intents::IntentRegistry registry;
    platform::ipc::LocalServer server{vesk::test::testEndpoint(QStringLiteral("model.main")), clock};
    QStringList hooks;
    // Separate from the server's clock and not advanced by the tests, so no time passes for the
    // client however long the model takes.
    platform::clock::ManualClock clientClock;
    platform::ipc::LocalClient client{vesk::test::testEndpoint(QStringLiteral("model.main")), clientClock};
    QObject context;
    vesk::test::IntentBench widget{MainProgramIntentWork::forwarding(client, &context), false};
};

TEST_F(MainProgramOnModel, EmptyTrashStaysOffUntilOneClickEmptyTrashIsOn)
{
    fillTrash();
    serve();
    // The one-click setting is not stored here, and its absence counts as off. The three entries
    // left are notes.txt, old and link.
    EXPECT_EQ(ask(EmptyTrashWidget::name), Outcome::failure(CacheCleanup::emptyTrashRefused));
    EXPECT_EQ(entries(trash() + QStringLiteral("/files")).size(), 3);
    EXPECT_EQ(model->cacheCleanup().notice(), std::nullopt) << "the refusal is only thrown";
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
}

TEST_F(MainProgramOnModel, EmptyTrashEmptiesTheHomeTrashWhenOneClickIsOn)
{
    const QString outside = fillTrash();
    // Stored before serve() so that the setting is in place when the model is made.
    defaults->setBoolean(CacheCleanup::oneClickEmptyTrashKey, true);
    serve();
    EXPECT_EQ(ask(EmptyTrashWidget::name), Outcome::success());
    EXPECT_TRUE(entries(trash() + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(entries(trash() + QStringLiteral("/info")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(trash() + QStringLiteral("/directorysizes")));
    EXPECT_TRUE(QFileInfo::exists(outside)) << "a link in the Trash is removed, not followed";
    EXPECT_EQ(model->cacheCleanup().notice(), CacheCleanup::trashEmptied);
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
}

TEST_F(MainProgramOnModel, AScanWithoutAChosenFolderStoresAStatusAskingForOneAndFails)
{
    serve();
    EXPECT_EQ(ask(ScanCacheWidget::name), Outcome::failure(CacheCleanup::noFolder));
    // The scan fails and still leaves a status behind, so the stored copy is read back and then
    // compared with the model's own. The time can be compared exactly because the clock does not
    // move during the request.
    const auto stored = CacheWidgetStatus::read();
    ASSERT_TRUE(stored);
    EXPECT_EQ(
        *stored, CacheWidgetStatus(QStringLiteral("Cache"), std::nullopt, std::nullopt, clock.now(), true, false));
    EXPECT_EQ(model->cacheCleanup().status(), stored);
    EXPECT_EQ(model->cacheCleanup().notice(), CacheCleanup::noFolder);
    EXPECT_EQ(widgets.requests(), QStringList{QStringLiteral("vesk.cleanup")});
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
}

TEST_F(MainProgramOnModel, AMusicActionReachesTheModelAndItsErrorTheWidget)
{
    serve();
    const Outcome outcome = ask(WidgetMusicIntent::name, WidgetMusicIntent(WidgetMusicAction::toggle).args());
    ASSERT_TRUE(outcome.completed);
    ASSERT_TRUE(outcome.error);
    EXPECT_TRUE(outcome.error->startsWith(QStringLiteral("Connect "))) << qPrintable(*outcome.error);
    // The music widgets were brought up to date before the error went back.
    const QStringList& reloads = widgets.requests();
    // Only the last two requests are compared, so reloads made earlier do not matter.
    EXPECT_EQ(reloads.mid(reloads.size() - 2),
        (QStringList{QStringLiteral("vesk.music"), QStringLiteral("vesk.music.sleeve")}));
    EXPECT_EQ(hooks, (QStringList{QStringLiteral("begin"), QStringLiteral("end")}));
}
