/*
 * Follows the program's updater from a scheduled or requested check, through signed feed and
 * signed download, to the switch of the installed version on quit. The fixture gives AppUpdater
 * and the framework updater below it a local HTTP server, a manual clock, a queued executor,
 * isolated settings and a versioned install folder. A background find normally goes to a callback
 * and is offered later, while a requested check answers in a window. start() has to come first:
 * until then checks and switches do nothing. Results are read from window labels, server hit
 * counts and folder entries.
 */
#include "app/shell/AppUpdater.h"

#include "platform/bundle/Bundle.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/services/Services.h"
#include "platform/updates/Fetcher.h"
#include "platform/updates/StandardUpdaterController.h"
#include "platform/updates/Updater.h"
#include "tests/shell/updates/LocalHttpServer.h"
#include "tests/shared/design/ViewRender.h"
#include "tests/shell/updates/UpdateFixtures.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::updates::UpdateDownload;
using platform::updates::UpdateFeed;
using platform::updates::Updater;
using vesk::AppUpdater;
using vesk::test::SigningKeys;

namespace {

// Milliseconds. Requests go to a local server, so waiting is bounded by wall time and not by the
// manual clock; a wait ends as soon as its condition holds.
constexpr int networkDeadline = 10'000;
const QString arch = QStringLiteral("x86_64");

// Finds the window among the application's top-level widgets. Hidden ones are passed over, because
// a window that was closed or hidden may still exist as an object.
QWidget* updateWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("update-window") && w->isVisible())
            return w;
    return nullptr;
}

// An empty text means no visible window, which lets waiting conditions call this before one opens.
// A visible window must hold the label, since the result of findChild is used directly.
QString windowTitle()
{
    QWidget* w = updateWindow();
    return w ? w->findChild<QLabel*>(QStringLiteral("update-title"))->text() : QString();
}

QString windowMessage()
{
    QWidget* w = updateWindow();
    return w ? w->findChild<QLabel*>(QStringLiteral("update-message"))->text() : QString();
}

// Members are built in declaration order, which the constructor relies on: root is made from base,
// so base must stay above it. The updater comes last because host() draws on the members above it.
class AppUpdaterTest : public ::testing::Test {
public:
    AppUpdaterTest()
        : defaults(platform::defaults::Defaults::isolated(
            vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("defaults")))),
          bundle(QJsonObject{{QStringLiteral("identifier"), QStringLiteral("gr.marovin.vesk")},
              {QStringLiteral("shortVersion"), QStringLiteral("1.0.0")}}),
          keys(SigningKeys::generate()),
          base(vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("Tallowmere"))),
          root(vesk::test::makeVersionedInstall(base, QStringLiteral("1.0.0")))
    {}

    // The updater goes while the clock and executor it was given still exist. Flushing deferred
    // deletes then removes widgets queued with deleteLater, so the next test does not find them
    // among the top-level widgets.
    ~AppUpdaterTest() override
    {
        updater.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The focus callback reads inFocus through this at each call, so a test may change the flag
    // later. root goes in here, so it has to be set before make().
    platform::updates::UpdaterHost host()
    {
        return {root, keys.publicKey, arch, server.url(QStringLiteral("/feed.json")).toString(),
            [this] { return inFocus; }, [this](const QUrl& page) { opened.push_back(page); }};
    }

    // Replaces the updater but keeps defaults, so settings written earlier carry over to the next
    // one. The new object is built before the old one is destroyed; the loops below keep them
    // apart with updater.reset(). The returned reference ends with the next make() or reset.
    AppUpdater& make()
    {
        updater = std::make_unique<AppUpdater>(*defaults, clock, executor, bundle, host());
        updater->setOnFound([this](const QString& version) { found.push_back(version); });
        return *updater;
    }

    // Publishes a version: its archive at /<version>.tar and a feed naming it.
    UpdateFeed publish(const QString& version, const QByteArray& archive, const SigningKeys& signer)
    {
        const QString path = QStringLiteral("/%1.tar").arg(version);
        server.serve(path, archive);
        // signer signs the archive alone. The feed below is signed with keys whatever signer is,
        // so a foreign signer yields an accepted feed with a download that fails its check.
        UpdateFeed feed{version, QStringLiteral("Quieter fans."), QStringLiteral("https://example.org/download"),
            {{arch, UpdateDownload{server.url(path).toString(), archive.size(), {signer.signPrehashed(archive)}}}}};
        server.serve(QStringLiteral("/feed.json"), vesk::test::signedFeed(feed, keys));
        return feed;
    }
    UpdateFeed publish(const QString& version)
    {
        return publish(version, vesk::test::tarArchive(vesk::test::installTree(version.toUtf8())), keys);
    }

    // Each round drains the executor before it asks the condition, and qWaitFor runs the Qt event
    // loop in between, so both queued work and network replies can move on. Returns false when the
    // deadline passes.
    bool waitFor(const std::function<bool()>& done)
    {
        return QTest::qWaitFor(
            [&] {
                executor.drain();
                return done();
            },
            networkDeadline);
    }

    // The assertions leave this helper, not the test that called it; a missing button is reported
    // and the test goes on.
    void press(const char* button)
    {
        QWidget* w = updateWindow();
        ASSERT_NE(w, nullptr);
        auto* push = w->findChild<QPushButton*>(QString::fromLatin1(button));
        ASSERT_NE(push, nullptr) << button;
        push->click();
    }

    QString current() const { return QFileInfo(base + QStringLiteral("/current")).symLinkTarget(); }
    // Hidden and system entries are listed as well, so that a leftover temporary file or a broken
    // link would show up in the comparison.
    QStringList baseEntries() const
    {
        return QDir(base).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    }
    Updater& framework() { return updater->controller().updater(); }

    platform::clock::ManualClock clock;
    platform::executor::QueuedExecutor executor;
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::bundle::Bundle bundle;
    vesk::test::LocalHttpServer server;
    SigningKeys keys;
    QString base;
    QString root;
    bool inFocus = false;
    // Versions announced through setOnFound, in order; a find from a requested check adds nothing
    // here.
    std::vector<QString> found;
    std::vector<QUrl> opened;
    std::unique_ptr<AppUpdater> updater;
};

} // namespace

TEST_F(AppUpdaterTest, BeforeStartTheCommandChecksNothingAndTheSwitchesStayOff)
{
    publish(QStringLiteral("1.2.0"));
    auto& app = make();
    QSignalSpy checks(&app, &AppUpdater::checksDailyChanged);

    EXPECT_EQ(app.version(), QStringLiteral("1.0.0"));
    EXPECT_EQ(app.menuTitle(), QStringLiteral("Check for Updates…"));
    // These three calls come before start() and must leave no trace: no session, no changed
    // switch, no signal. Two whole intervals then pass to show that no schedule was running
    // either.
    app.check();
    app.setChecksDaily(true);
    app.setInstallsAutomatically(true);
    clock.advance(Updater::checkInterval * 2);
    // A check begins its session at once, before any request goes out.
    EXPECT_FALSE(framework().sessionInProgress());

    EXPECT_EQ(server.hits(QStringLiteral("/feed.json")), 0);
    EXPECT_FALSE(app.checksDaily());
    EXPECT_FALSE(app.installsAutomatically());
    EXPECT_EQ(checks.count(), 0);
    EXPECT_EQ(updateWindow(), nullptr);

    app.start();
    app.start();
    EXPECT_TRUE(app.checksDaily()) << "the framework checks daily unless switched off";
    EXPECT_FALSE(app.installsAutomatically());
    EXPECT_EQ(clock.pendingCount(), 1u) << "one schedule for two starts";
}

TEST_F(AppUpdaterTest, ABundleWithoutShortVersionGivesAnEmptyVersion)
{
    const platform::bundle::Bundle bare(QJsonObject{{QStringLiteral("shortVersion"), 3}});
    AppUpdater app(*defaults, clock, executor, bare, host());
    EXPECT_EQ(app.version(), QString());
}

TEST_F(AppUpdaterTest, ABuildWithoutAFeedNeverChecksAndTheCommandSaysSo)
{
    auto without = host();
    // An empty feed address marks a build without updates: start() schedules nothing, and check()
    // answers with a message and no session.
    without.defaultFeed.clear();
    updater = std::make_unique<AppUpdater>(*defaults, clock, executor, bundle, without);
    updater->start();
    EXPECT_EQ(clock.pendingCount(), 0u) << "a check was scheduled";

    updater->check();
    ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
    EXPECT_EQ(windowTitle(), QStringLiteral("This build does not check for updates."));
    EXPECT_FALSE(framework().sessionInProgress());

    // The window stands in the middle of the screen, its texts clear of every edge.
    QWidget* window = updateWindow();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Two pixels of slack cover the rounding of the two centers when sizes are even or odd.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 2);
    for (const auto* label : window->findChildren<QLabel*>()) {
        const QRect inside = window->rect().marginsRemoved(QMargins(16, 16, 16, 16));
        EXPECT_TRUE(inside.contains(label->geometry())) << label->objectName().toStdString();
    }
    vesk::test::render(*window, QStringLiteral("update-window-without-feed"), Qt::white);
    // Its one button closes it, with no session to end.
    press("update-ok");
    EXPECT_EQ(updateWindow(), nullptr);
    updater->check();
    ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
    updateWindow()->close();
    EXPECT_EQ(updateWindow(), nullptr);
}

TEST(UpdaterHost, SimulatedUpdatesNeverReachTheNetwork)
{
    // Asking for simulated updates leaves the feed address empty, which the updater treats as a
    // build that does not check.
    const auto simulated = platform::updates::UpdaterHost::standard(platform::Services(QStringLiteral("updates")));
    EXPECT_TRUE(simulated.defaultFeed.isEmpty());
    EXPECT_EQ(platform::updates::UpdaterHost::standard(platform::Services(QString())).defaultFeed,
        platform::updates::UpdaterHost::standard().defaultFeed);
}

TEST_F(AppUpdaterTest, ABackgroundCheckThatFindsNothingStaysQuiet)
{
    publish(QStringLiteral("1.0.0"));
    auto& app = make();
    app.start();
    QSignalSpy availability(&app, &AppUpdater::availableChanged);

    clock.advance(Updater::firstCheckDelay);
    // A hit shows that the feed was asked for, not that the reply was worked through. Waiting for
    // the session to end as well gives the quiet results below their meaning.
    ASSERT_TRUE(
        waitFor([&] { return server.hits(QStringLiteral("/feed.json")) == 1 && !framework().sessionInProgress(); }));

    EXPECT_TRUE(found.empty());
    EXPECT_EQ(availability.count(), 0);
    EXPECT_EQ(updateWindow(), nullptr);

    app.check();
    ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
    EXPECT_EQ(windowTitle(), QStringLiteral("Tallowmere is up to date"));
    EXPECT_EQ(windowMessage(), QStringLiteral("1.0.0 is the newest version."));
    press("update-ok");
    EXPECT_FALSE(framework().sessionInProgress());
}

TEST_F(AppUpdaterTest, ABackgroundFindBecomesANoticeAndIsOfferedOncePerVersion)
{
    publish(QStringLiteral("1.2.0"));
    auto& app = make();
    app.start();
    QSignalSpy availability(&app, &AppUpdater::availableChanged);

    clock.advance(Updater::firstCheckDelay);
    ASSERT_TRUE(waitFor([&] { return !found.empty(); }));
    EXPECT_EQ(found, std::vector<QString>{QStringLiteral("1.2.0")});
    EXPECT_EQ(app.available(), QStringLiteral("1.2.0"));
    EXPECT_EQ(app.menuTitle(), QStringLiteral("Update to 1.2.0…"));
    EXPECT_EQ(availability.count(), 1);
    EXPECT_EQ(updateWindow(), nullptr) << "no window over the user's work";

    app.offerPending();
    ASSERT_NE(updateWindow(), nullptr);
    EXPECT_EQ(windowTitle(), QStringLiteral("Tallowmere 1.2.0 is available"));
    // Hiding leaves the offer unanswered, unlike the Later button, so the version stays available
    // and it is the once-per-version rule that keeps the next call quiet.
    updateWindow()->hide();
    app.offerPending();
    EXPECT_EQ(updateWindow(), nullptr) << "the same version is offered once";
    app.check();
    ASSERT_NE(updateWindow(), nullptr) << "the command still shows it";

    // Later drops the notice and restores the menu title, but does not switch daily checks off.
    press("update-later");
    EXPECT_EQ(app.available(), std::nullopt);
    EXPECT_EQ(app.menuTitle(), QStringLiteral("Check for Updates…"));
    EXPECT_TRUE(app.checksDaily());

    // A newer version has not been offered yet, so the earlier answer does not hold it back.
    publish(QStringLiteral("1.3.0"));
    clock.advance(Updater::checkInterval);
    ASSERT_TRUE(waitFor([&] { return found.size() == 2; }));
    EXPECT_EQ(found.back(), QStringLiteral("1.3.0"));
    app.offerPending();
    ASSERT_NE(updateWindow(), nullptr) << "a new version is offered again";
    EXPECT_EQ(windowTitle(), QStringLiteral("Tallowmere 1.3.0 is available"));
}

TEST_F(AppUpdaterTest, InImmediateFocusTheFrameworkShowsABackgroundFindItself)
{
    publish(QStringLiteral("1.2.0"));
    inFocus = true;
    auto& app = make();
    app.start();

    clock.advance(Updater::firstCheckDelay);
    ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
    EXPECT_EQ(windowTitle(), QStringLiteral("Tallowmere 1.2.0 is available"));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(app.available(), std::nullopt);
}

TEST_F(AppUpdaterTest, ACheckOnRequestInstallsASignedUpdateWhenTheProgramQuits)
{
    publish(QStringLiteral("1.2.0"));
    auto& app = make();
    app.start();

    app.check();
    ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
    EXPECT_EQ(windowTitle(), QStringLiteral("Tallowmere 1.2.0 is available"));
    EXPECT_TRUE(found.empty()) << "what the user asked for is shown, not noticed";
    EXPECT_EQ(updateWindow()->findChild<QPlainTextEdit*>(QStringLiteral("update-notes"))->toPlainText(),
        QStringLiteral("Quieter fans."));
    const QImage shown = updateWindow()->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    shown.save(vesk::test::renderPath(QStringLiteral("update-window-available")));
    press("update-install");
    // Ready means that the archive has been fetched, accepted and unpacked beside the running
    // version; the current link has not moved.
    ASSERT_TRUE(waitFor([] { return windowTitle() == QStringLiteral("Tallowmere 1.2.0 is ready"); }));

    EXPECT_EQ(current(), base + QStringLiteral("/1.0.0")) << "nothing changes before the program quits";
    EXPECT_EQ(
        baseEntries(), (QStringList{QStringLiteral("1.0.0"), QStringLiteral("1.2.0"), QStringLiteral("current")}));
    press("update-ok");

    // Stands in for the program's exit. It moves the current link to the new folder and leaves the
    // old one in place.
    framework().installOnQuit();
    EXPECT_EQ(current(), base + QStringLiteral("/1.2.0"));
    QFile program(base + QStringLiteral("/current/bin/tallowmere"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), QByteArray("#!/bin/sh\n# 1.2.0\n"));
    EXPECT_EQ(
        baseEntries(), (QStringList{QStringLiteral("1.0.0"), QStringLiteral("1.2.0"), QStringLiteral("current")}));
}

TEST_F(AppUpdaterTest, WithAutomaticInstallsABackgroundFindIsReadyBeforeItIsNoticed)
{
    publish(QStringLiteral("1.2.0"));
    auto& app = make();
    app.start();
    // Set after start(), because the switch is ignored before it.
    app.setInstallsAutomatically(true);
    EXPECT_TRUE(app.installsAutomatically());

    clock.advance(Updater::firstCheckDelay);
    ASSERT_TRUE(waitFor([&] { return !found.empty(); }));
    // The callback came after the update was unpacked, so the offer below is titled ready instead
    // of available.
    EXPECT_EQ(framework().readyVersion(), QStringLiteral("1.2.0"));
    EXPECT_EQ(updateWindow(), nullptr);

    app.offerPending();
    EXPECT_EQ(windowTitle(), QStringLiteral("Tallowmere 1.2.0 is ready"));
    framework().installOnQuit();
    EXPECT_EQ(current(), base + QStringLiteral("/1.2.0"));
}

TEST_F(AppUpdaterTest, RefusedUpdatesChangeNothing)
{
    const QByteArray archive = vesk::test::tarArchive(vesk::test::installTree("1.2.0"));
    const SigningKeys stranger = SigningKeys::generate();
    const struct {
        const char* name;
        std::function<void(AppUpdaterTest&)> serve;
        QString message;
    } cases[] = {
        {"feed that is no JSON",
            [](AppUpdaterTest& t) { t.server.serve(QStringLiteral("/feed.json"), "<rss>1.2.0</rss>"); },
            QStringLiteral("The update feed could not be read.")},
        {"feed whose record does not decode",
            [](AppUpdaterTest& t) {
                // The document is signed with the right key, so what fails is the decoding and not
                // the signature.
                const QByteArray document = R"({"version":"1.2.0","notes":"n"})";
                t.server.serve(QStringLiteral("/feed.json"),
                    vesk::encode(platform::updates::SignedFeed{{document}, {t.keys.sign(document)}}));
            },
            QStringLiteral("The update feed could not be read.")},
        {"feed naming a version that is no folder name",
            [&](AppUpdaterTest& t) {
                // publish() leaves a good feed behind; the version is then changed and the feed
                // signed again, so the folder name is the sole fault.
                UpdateFeed feed = t.publish(QStringLiteral("1.2.0"), archive, t.keys);
                feed.version = QStringLiteral("9/../../outside");
                t.server.serve(QStringLiteral("/feed.json"), vesk::test::signedFeed(feed, t.keys));
            },
            QStringLiteral("The update feed could not be read.")},
        {"feed signed by another key",
            [&](AppUpdaterTest& t) {
                const UpdateFeed feed = t.publish(QStringLiteral("1.2.0"), archive, t.keys);
                t.server.serve(QStringLiteral("/feed.json"), vesk::test::signedFeed(feed, stranger));
            },
            QStringLiteral("The update feed is not signed with Tallowmere's key.")},
        {"download signed by another key",
            [&](AppUpdaterTest& t) { t.publish(QStringLiteral("1.2.0"), archive, stranger); },
            QStringLiteral("The update download is not signed with Tallowmere's key. Nothing was changed.")},
        {"unsigned download",
            [&](AppUpdaterTest& t) {
                // The feed is signed anew after the download's signature is emptied, so the
                // refusal comes from the download and not from the feed.
                UpdateFeed feed = t.publish(QStringLiteral("1.2.0"), archive, t.keys);
                feed.downloads[arch].signature = {};
                t.server.serve(QStringLiteral("/feed.json"), vesk::test::signedFeed(feed, t.keys));
            },
            QStringLiteral("The update download is not signed with Tallowmere's key. Nothing was changed.")},
        {"download shorter than the feed says",
            [&](AppUpdaterTest& t) {
                // The feed keeps the full size from publish(), while the server now hands out half
                // of the bytes.
                t.publish(QStringLiteral("1.2.0"), archive, t.keys);
                t.server.serve(QStringLiteral("/1.2.0.tar"), archive.left(archive.size() / 2));
            },
            QStringLiteral("The update download is incomplete. Nothing was changed.")},
        {"download cut off mid-way",
            [&](AppUpdaterTest& t) {
                // Here the reply breaks off after a third of the archive, which is a different way
                // to the same message.
                t.publish(QStringLiteral("1.2.0"), archive, t.keys);
                t.server.serveCutOff(QStringLiteral("/1.2.0.tar"), archive, archive.size() / 3);
            },
            QStringLiteral("The update download is incomplete. Nothing was changed.")},
        {"signed archive with an unsafe entry",
            [&](AppUpdaterTest& t) {
                // The archive is signed with the right key, so a good signature alone does not let
                // an entry leave the version's folder.
                auto entries = vesk::test::installTree("1.2.0");
                entries.push_back({QStringLiteral("../escaped"), vesk::test::ArchiveEntry::Kind::file, "x"});
                t.publish(QStringLiteral("1.2.0"), vesk::test::tarArchive(entries), t.keys);
            },
            QStringLiteral("The update archive holds an unsafe entry (../escaped). Nothing was changed.")},
        {"signed archive without the program",
            [&](AppUpdaterTest& t) {
                t.publish(QStringLiteral("1.2.0"),
                    vesk::test::tarArchive({{QStringLiteral("README"), vesk::test::ArchiveEntry::Kind::file, "x"}}),
                    t.keys);
            },
            QStringLiteral("The update does not hold the Tallowmere program. Nothing was changed.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.serve(*this);
        auto& app = make();
        app.start();
        app.check();
        ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
        // Faulty feeds fail before an offer is made, so their window has no install button. The
        // other cases get as far as the offer and fail after the button is pressed.
        if (updateWindow()->findChild<QPushButton*>(QStringLiteral("update-install")))
            press("update-install");
        ASSERT_TRUE(waitFor([] { return windowTitle() == QStringLiteral("The update failed"); }))
            << windowTitle().toStdString();
        EXPECT_EQ(windowMessage(), c.message);
        press("update-ok");

        // A quit after the failure must find nothing to switch to, and the listing must show no
        // half-unpacked folder.
        framework().installOnQuit();
        EXPECT_EQ(current(), base + QStringLiteral("/1.0.0"));
        EXPECT_EQ(baseEntries(), (QStringList{QStringLiteral("1.0.0"), QStringLiteral("current")}));
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/../escaped")));
        updater.reset();
    }
}

TEST_F(AppUpdaterTest, OnlyHttpsOrALoopbackAddressIsFetched)
{
    // Plain HTTP is accepted for the two literal loopback addresses. The name localhost is
    // refused, as are the private address, other schemes and a relative address.
    const struct {
        const char* url;
        bool allowed;
    } addresses[] = {
        {"https://updates.example.org/feed.json", true},
        {"http://127.0.0.1:8080/feed.json", true},
        {"http://[::1]/feed.json", true},
        {"http://updates.example.org/feed.json", false},
        {"http://localhost/feed.json", false},
        {"http://10.0.0.1/feed.json", false},
        {"ftp://updates.example.org/feed.json", false},
        {"file:///tmp/feed.json", false},
        {"feed.json", false},
    };
    for (const auto& a : addresses)
        EXPECT_EQ(platform::updates::Fetcher::isAllowed(QUrl(QString::fromLatin1(a.url))), a.allowed) << a.url;

    // The feed address is a setting; a plain address elsewhere, or a redirect to one, is refused
    // before anything is read from it.
    publish(QStringLiteral("1.2.0"));
    server.redirect(QStringLiteral("/moved.json"), QUrl(QStringLiteral("http://updates.example.org/feed.json")));
    for (const QString& feed : {QStringLiteral("http://updates.example.org/feed.json"),
             server.url(QStringLiteral("/moved.json")).toString()}) {
        SCOPED_TRACE(feed.toStdString());
        defaults->setText(QString::fromLatin1(Updater::feedKey), feed);
        auto& app = make();
        app.start();
        app.check();
        ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
        EXPECT_EQ(windowMessage(), QStringLiteral("Updates are only fetched over HTTPS."));
        updater.reset();
    }
    // The default feed was served and valid, so 0 hits show that a refused address does not fall
    // back to it.
    EXPECT_EQ(server.hits(QStringLiteral("/feed.json")), 0);
}

TEST_F(AppUpdaterTest, AnInstallThatIsNotOursOnlyOpensTheDownloadPage)
{
    const QString copied = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("copied"));
    for (const QString& tree : {QStringLiteral("/usr"), copied}) {
        SCOPED_TRACE(tree.toStdString());
        root = tree;
        opened.clear();
        publish(QStringLiteral("1.2.0"));
        auto& app = make();
        app.start();
        // Automatic installs are on, yet for a tree that makeVersionedInstall did not set up the
        // archive is not even fetched.
        app.setInstallsAutomatically(true);

        app.check();
        ASSERT_TRUE(waitFor([] { return updateWindow() != nullptr; }));
        EXPECT_EQ(windowTitle(), QStringLiteral("Tallowmere 1.2.0 is available"));
        EXPECT_EQ(updateWindow()->findChild<QPushButton*>(QStringLiteral("update-install")), nullptr);
        press("update-open-page");
        EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QStringLiteral("https://example.org/download"))});
        EXPECT_EQ(server.hits(QStringLiteral("/1.2.0.tar")), 0);
        updater.reset();
    }
}

TEST_F(AppUpdaterTest, ChecksRunDailyOnTheContinuousClockWhileSwitchedOn)
{
    publish(QStringLiteral("1.0.0"));
    // Puts the last check 23 hours back, so with a daily interval the next one is due 3600 seconds
    // after start. It must be stored before start() plans the schedule.
    defaults->setReal(QString::fromLatin1(Updater::lastCheckKey), clock.now().secondsSinceReference - 23 * 3600);
    auto& app = make();
    app.start();
    auto hits = [&] { return server.hits(QStringLiteral("/feed.json")); };
    auto settle = [&] { return waitFor([&] { return !framework().sessionInProgress(); }); };

    // One second early nothing may run; the later advance(1) completes the 24 hours.
    clock.advance(3600 - 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(hits(), 0) << "the last check was 23 hours ago";
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return hits() == 1; }));
    ASSERT_TRUE(settle());

    // Time spent suspended counts toward the interval; the zero advance then gives the overdue
    // check a chance to run.
    clock.suspend(Updater::checkInterval);
    clock.advance(0);
    ASSERT_TRUE(waitFor([&] { return hits() == 2; })) << "a day asleep is a day";
    ASSERT_TRUE(settle());

    app.setChecksDaily(false);
    EXPECT_FALSE(app.checksDaily());
    EXPECT_FALSE(framework().automaticallyChecksForUpdates());
    clock.advance(Updater::checkInterval * 3);
    // A session would begin at once, so looking right after the clock step is enough without
    // waiting.
    EXPECT_FALSE(framework().sessionInProgress()) << "no check may begin while daily checks are off";
    EXPECT_EQ(hits(), 2);

    app.setChecksDaily(true);
    clock.advance(Updater::checkInterval);
    ASSERT_TRUE(waitFor([&] { return hits() == 3; }));
}
