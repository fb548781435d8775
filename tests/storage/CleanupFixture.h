#pragma once

#include "app/storage/CacheCleanup.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/executor/QueuedExecutor.h"
#include "platform/widgets/SimulatedWidgetCenter.h"
#include "platform/workspace/SimulatedWorkspace.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>

namespace vesk::test {

// A file of `size` bytes, its folders made.
inline void makeFile(const QString& path, qint64 size)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// A cache cleanup in the test's home on the queued executor and the simulated widget center and
// workspace; its folder chooser records where it starts and keeps the answer for the test to give.
class CleanupFixture : public ::testing::Test {
protected:
    CleanupFixture()
    {
        const auto& environment = TestEnvironment::current();
        home = environment.home();
        defaults = platform::defaults::Defaults::isolated(environment.makeFolder(QStringLiteral("defaults")));
        makeController();
    }

    virtual void makeController()
    {
        cleanup.reset();
        cleanup = std::make_unique<CacheCleanup>(*defaults, widgets, clock, executor, &workspace,
            // No mount table: the machine's own volumes are never emptied by a test.
            platform::files::HomeTrash(trashFolder(), home + QStringLiteral("/no-mounts")),
            cacheFolder.isEmpty() ? CacheHome(QFile::encodeName(home))
                                  : CacheHome(QFile::encodeName(home), QFile::encodeName(cacheFolder)));
        cleanup->setFolderChooser([this](const QString& title, const QString& confirm, const QString& start,
                                      std::function<void(QString)> chosen) {
            EXPECT_EQ(title, QStringLiteral("Choose an app’s cache folder"));
            EXPECT_EQ(confirm, QStringLiteral("Scan Cache"));
            starts << start;
            answer = std::move(chosen);
        });
    }

    QString trashFolder() const { return TestEnvironment::current().dataHome() + QStringLiteral("/Trash"); }

    // Chooses `relative` below the home; with `finish` the scan that follows runs to its end.
    void choose(const QString& relative, bool finish = true)
    {
        cleanup->chooseFolder(false);
        ASSERT_TRUE(answer);
        answer(home + u'/' + relative);
        if (finish)
            executor.drain();
    }

    QString home;
    QString cacheFolder; // empty: the home's .cache
    std::unique_ptr<platform::defaults::Defaults> defaults;
    platform::widgets::SimulatedWidgetCenter widgets;
    platform::clock::ManualClock clock{Date::fromReference(800'000'000)};
    platform::executor::QueuedExecutor executor;
    platform::workspace::SimulatedWorkspace workspace;
    std::unique_ptr<CacheCleanup> cleanup;
    QStringList starts;
    std::function<void(QString)> answer;
};

} // namespace vesk::test
