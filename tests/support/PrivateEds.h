#pragma once

#include "tests/support/TestServers.h"

#include <QByteArray>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace vesk::test {

// Evolution Data Server for one test: the source registry and the calendar factory on a private
// session bus, reading the sources and local files of the test's own HOME. Calendars and task
// lists are added before the store starts.
class PrivateEds {
public:
    explicit PrivateEds(const PrivateBus& bus) : m_bus(bus) {}
    ~PrivateEds() { stop(); }

    // Whether the store's programs are installed.
    static bool installed();
    // Why a test that needs the store cannot run; empty when it can. Without the store a test is
    // skipped, except on CI, where it fails.
    static QString missing();

    // A local calendar or task list with its display name and iCalendar content.
    static bool addLocalCalendar(const QString& uid, const QString& name, const QByteArray& ics);
    static bool addLocalTaskList(const QString& uid, const QString& name, const QByteArray& ics);
    // The iCalendar file the local task list `uid` keeps.
    static QString taskListFile(const QString& uid);
    // The user's mail identity, by which invitations name the user.
    static bool addMailIdentity(const QString& address);

    // Starts the registry, then the factory, each once its name is owned on the bus.
    bool start();
    // Ends the factory alone, at once, as a crash would.
    void killFactory();
    // Starts the factory again after a kill, as the session's bus would on the next call.
    bool restartFactory();
    void stop();

private:
    bool startService(QProcess& process, const QString& program, const QString& name);

    const PrivateBus& m_bus;
    QProcess m_registry;
    QProcess m_factory;
};

// A test on the store. The bus serves the whole suite, as the one session bus serves a program for
// its life; each test gets a store of its own on it, not started yet.
class EdsTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite() { bus.reset(); }
    // Skips or fails without the store; a subclass adds its sources after it.
    void SetUp() override;
    void TearDown() override { eds.reset(); }

    static inline std::unique_ptr<PrivateBus> bus;
    std::optional<PrivateEds> eds;
};

} // namespace vesk::test

// Skips the running test without the store, or fails it on CI.
#define VESK_REQUIRE_EDS()                                                                                             \
    do {                                                                                                               \
        if (const QString why = ::vesk::test::PrivateEds::missing(); !why.isEmpty()) {                                 \
            if (qEnvironmentVariableIsSet("CI"))                                                                       \
                FAIL() << why.toStdString();                                                                           \
            GTEST_SKIP() << why.toStdString();                                                                         \
        }                                                                                                              \
    } while (false)
