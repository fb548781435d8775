// The shared test main: offscreen views, test-mode standard paths, a pinned time zone and locale,
// and a fresh home for every test.
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <time.h>

namespace {

class FreshHome : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_env = std::make_unique<vesk::test::TestEnvironment>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_env.reset(); }

private:
    std::unique_ptr<vesk::test::TestEnvironment> m_env;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "Europe/Berlin");
    ::tzset();
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qunsetenv("TALLOWMERE_SIMULATE");

    ::testing::InitGoogleMock(&argc, argv);
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshHome);
    return RUN_ALL_TESTS();
}
