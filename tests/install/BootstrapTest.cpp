// scripts/bootstrap on a first set-up without the network: every Debian package already there, npm
// refusing as it does offline (EAI_AGAIN). It says what it fetches before fetching, and its failure
// is one line saying what to do, not npm's own last words. Run on a copy of the script, with
// dpkg-query and npm stood in for on PATH.
#include "tests/support/FixtureFiles.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

TEST(Bootstrap, OfflineItSaysWhatItFetchesAndHowToRecover)
{
    const QString tree = TestEnvironment::current().makeFolder(QStringLiteral("clone"));
    ASSERT_TRUE(QDir(tree).mkpath(QStringLiteral("scripts")));
    ASSERT_TRUE(QDir(tree).mkpath(QStringLiteral("third_party/icons")));
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(VESK_TEST_SOURCE_DIR "/../scripts/bootstrap"), tree + QStringLiteral("/scripts/bootstrap")));
    const QString bin = TestEnvironment::current().makeFolder(QStringLiteral("bin"));
    // Every package asked about is installed.
    ASSERT_TRUE(writeFixture(bin + QStringLiteral("/dpkg-query"),
        "#!/bin/sh\nshift 2\nfor p in \"$@\"; do echo \"$p install ok installed\"; done\n", true));
    ASSERT_TRUE(writeFixture(bin + QStringLiteral("/npm"),
        "#!/bin/sh\necho 'npm ERR! code EAI_AGAIN' >&2\n"
        "echo 'npm ERR! request to https://registry.npmjs.org/@phosphor-icons%2fcore failed' >&2\nexit 1\n",
        true));

    QProcess bootstrap;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), bin + QStringLiteral(":/usr/bin:/bin"));
    environment.insert(QStringLiteral("TMPDIR"), TestEnvironment::current().makeFolder(QStringLiteral("tmp")));
    bootstrap.setProcessEnvironment(environment);
    bootstrap.start(QStringLiteral("bash"), {tree + QStringLiteral("/scripts/bootstrap")});
    ASSERT_TRUE(bootstrap.waitForFinished(60'000));
    const QString out = QString::fromUtf8(bootstrap.readAllStandardOutput());
    const QStringList errors = QString::fromUtf8(bootstrap.readAllStandardError()).split(u'\n', Qt::SkipEmptyParts);

    EXPECT_NE(bootstrap.exitCode(), 0);
    EXPECT_TRUE(out.contains(QStringLiteral("@phosphor-icons/core")) && out.contains(QStringLiteral("npm registry"))
        && out.contains(QStringLiteral("the first set-up needs the network")))
        << out.toStdString();
    ASSERT_EQ(errors.size(), 1) << errors.join(u'\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("The icon set could not be fetched")));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Connect to the network, then run scripts/bootstrap again.")));
    // npm's own account is kept where the line says.
    const qsizetype at = errors[0].indexOf(QStringLiteral("npm's account: ")) + 15;
    const QString log = errors[0].mid(at, errors[0].indexOf(u')', at) - at);
    QFile kept(log);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly)) << log.toStdString();
    EXPECT_TRUE(kept.readAll().contains("EAI_AGAIN"));
}

} // namespace
} // namespace vesk::test
