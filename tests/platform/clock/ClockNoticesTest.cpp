// The clock's notices: the manual clock's by hand, and the time zone watch on a folder of its own
// where "localtime" is linked and re-linked as a desktop's date settings do.
#include "platform/clock/ClockNotices.h"
#include "platform/clock/ManualClock.h"
#include "platform/clock/linux/TimeZoneWatch.h"
#include "tests/support/TestEnvironment.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

using platform::clock::ClockNotices;
using platform::clock::ManualClock;

TEST(ManualClock, SettingTheWallClockOrTheZoneIsTold)
{
    ManualClock clock;
    QSignalSpy wall(&clock.notices(), &ClockNotices::wallClockChanged);
    QSignalSpy zone(&clock.notices(), &ClockNotices::timeZoneChanged);
    clock.advance(3600);
    clock.suspend(60);
    EXPECT_EQ(wall.count(), 0) << "time passing is no change of the clock";
    clock.setWall(clock.now().adding(-3600));
    EXPECT_EQ(wall.count(), 1);
    clock.changeTimeZone();
    EXPECT_EQ(zone.count(), 1);
    EXPECT_EQ(wall.count(), 1);
}

TEST(TimeZoneWatch, TellsOnceEachTimeLocaltimeIsLinkedAgain)
{
    const QString folder = vesk::test::TestEnvironment::current().makeFolder(QStringLiteral("etc"));
    const QByteArray localtime = QFile::encodeName(folder + QStringLiteral("/localtime"));
    const QByteArray next = QFile::encodeName(folder + QStringLiteral("/localtime.new"));
    ClockNotices notices;
    platform::clock::TimeZoneWatch watch(folder, notices);
    QSignalSpy zone(&notices, &ClockNotices::timeZoneChanged);

    // Another file of the folder is no zone.
    QFile hosts(folder + QStringLiteral("/hosts"));
    ASSERT_TRUE(hosts.open(QIODevice::WriteOnly));
    hosts.write("127.0.0.1 localhost\n");
    hosts.close();
    ASSERT_EQ(::symlink("/usr/share/zoneinfo/Europe/Athens", localtime.constData()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return zone.count() > 0; }, 5000));
    EXPECT_EQ(zone.count(), 1);

    // A new link moved over the old one, as timedatectl and ln -sf do it.
    ASSERT_EQ(::symlink("/usr/share/zoneinfo/America/Los_Angeles", next.constData()), 0);
    ASSERT_EQ(std::rename(next.constData(), localtime.constData()), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return zone.count() > 1; }, 5000));
    EXPECT_EQ(zone.count(), 2);
}
