#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

const QString bundle = QStringLiteral(VESK_BUNDLE_DIR);

// True once the process has installed its own SIGTERM handler, so a SIGTERM is a request to quit.
bool catchesTerm(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (mask & (1ULL << (SIGTERM - 1)));
        }
    return false;
}

QProcessEnvironment offscreen()
{
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

} // namespace

class Program : public ::testing::TestWithParam<const char*> {};

TEST_P(Program, StartsAndQuitsCleanlyOnSigterm)
{
    QProcess process;
    process.setProcessEnvironment(offscreen());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(bundle + QString::fromLatin1(GetParam()), {});
    ASSERT_TRUE(process.waitForStarted(5000)) << process.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return catchesTerm(process.processId()) || process.state() != QProcess::Running; }, 10000));
    ASSERT_EQ(process.state(), QProcess::Running) << "the program ended by itself";
    ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(InstallTree, Program,
                         ::testing::Values("/bin/tallowmere", "/lib/tallowmere/tallowmere-live-music",
                                           "/lib/tallowmere/tallowmere-widget-host"));

TEST_P(Program, RefusesToStartWithAnUnknownSimulatedArea)
{
    QProcess process;
    auto env = offscreen();
    env.insert(QStringLiteral("TALLOWMERE_SIMULATE"), QStringLiteral("audio, scrren"));
    process.setProcessEnvironment(env);
    process.start(bundle + QString::fromLatin1(GetParam()), {});
    ASSERT_TRUE(process.waitForFinished(10000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(process.readAllStandardError().contains("TALLOWMERE_SIMULATE names \xe2\x80\x9cscrren\xe2\x80\x9d, which is no area."));
}

TEST(WidgetHost, ListsThePluginsOwnInfoRecord)
{
    QProcess host;
    host.setProcessEnvironment(offscreen());
    host.start(bundle + QStringLiteral("/lib/tallowmere/tallowmere-widget-host"), {QStringLiteral("--list")});
    ASSERT_TRUE(host.waitForFinished(10000));
    ASSERT_EQ(host.exitCode(), 0) << host.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(host.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("widget extension: Tallowmere_Widget (gr.marovin.vesk.widget)"))) << out.toStdString();

    // The plug-in's code reads its own record, not the host's.
    const QString self = out.section(QStringLiteral("reads itself as: "), 1).trimmed();
    const QJsonObject info = QJsonDocument::fromJson(self.toUtf8()).object();
    EXPECT_EQ(info.value(QStringLiteral("identifier")).toString(), QStringLiteral("gr.marovin.vesk.widget"));
    EXPECT_FALSE(info.value(QStringLiteral("VeskAppGroup")).toString().isEmpty());
    EXPECT_FALSE(info.value(QStringLiteral("build")).toString().isEmpty());
}
