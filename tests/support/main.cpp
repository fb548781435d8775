// The shared test main: offscreen views, test-mode standard paths, a pinned time zone and locale,
// a fresh home for every test, and a failure for every warning a test did not expect.
#include "tests/support/ExpectedWarnings.h"
#include "tests/support/TestEnvironment.h"

#include <QApplication>
#include <QLocale>
#include <QStandardPaths>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>
#include <time.h>

namespace {

class FreshHome : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override { m_env = std::make_unique<vesk::test::TestEnvironment>(); }
    void OnTestEnd(const ::testing::TestInfo&) override { m_env.reset(); }

private:
    std::unique_ptr<vesk::test::TestEnvironment> m_env;
};

QtMessageHandler previousHandler = nullptr;

// What the offscreen platform says of its own limits; the same calls work on a desktop.
bool offscreenLimit(const QString& message)
{
    return message.startsWith(QLatin1String("This plugin does not support"))
        || message.contains(QLatin1String("QPlatformNativeInterface::systemTrayWindowChanged"));
}

void failOnWarning(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    previousHandler(type, context, message);
    if (type != QtWarningMsg && type != QtCriticalMsg)
        return;
    if (vesk::test::ExpectedWarnings::take(context.category) || offscreenLimit(message))
        return;
    if (::testing::UnitTest::GetInstance()->current_test_info())
        ADD_FAILURE() << "unexpected warning [" << (context.category ? context.category : "") << "] "
                      << message.toStdString();
}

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
    // A folder whose subject is a logged refusal names its categories for all of its tests:
    // --expected-logs=<category>[,<category>...]
    QByteArrayList categories;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith("--expected-logs="))
            categories = argument.mid(16).split(',');
    }
    std::vector<std::unique_ptr<vesk::test::ExpectedWarnings>> folderWide;
    for (const QByteArray& category : categories) {
        if (!category.isEmpty())
            folderWide.push_back(std::make_unique<vesk::test::ExpectedWarnings>(category.constData()));
    }
    previousHandler = qInstallMessageHandler(failOnWarning);
    return RUN_ALL_TESTS();
}
