// The built program on a private X server with a window manager: the dashboard maps, and its
// sidebar and the Instruments menu's keys move it between pages, as xdotool drives them.
#include "app/dashboard/DeskSetupProgress.h"
#include "platform/defaults/Defaults.h"
#include "tests/support/TestServers.h"

#include <QColor>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <memory>

namespace vesk::test {
namespace {

constexpr int deadline = 20'000;

// The sidebar's entries are 32 points high and 7 apart; right of their titles lies their ground.
constexpr int rowPitch = 32 + 7;
constexpr int groundX = 160;

bool signalYellow(const QColor& c)
{
    return c.isValid() && std::abs(c.red() - 255) < 12 && std::abs(c.green() - 201) < 12
        && std::abs(c.blue() - 60) < 20;
}

class DashboardOnX : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "openbox", "xdotool"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                GTEST_FAIL() << tool << " is not installed; scripts/bootstrap installs it";
        }
        ASSERT_TRUE(display.start(QStringLiteral("1600x1000"))) << display.error().toStdString();
        ASSERT_TRUE(display.startWindowManager()) << display.error().toStdString();
        connection = xcb_connect(display.name().toLatin1().constData(), nullptr);
        ASSERT_FALSE(xcb_connection_has_error(connection));
    }

    void TearDown() override
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        if (connection)
            xcb_disconnect(connection);
        display.stop();
    }

    void startProgram()
    {
        // A returning user: no welcome sheet lies over the dashboard the test clicks.
        platform::defaults::Defaults::standard(QStringLiteral("gr.marovin.vesk"))
            ->setBoolean(DeskSetupProgress::storageKey, true);
        auto env = display.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("TALLOWMERE_SIMULATE"),
            QStringLiteral("audio power performance network volumes appearance"));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        program.start(QStringLiteral(VESK_BUNDLE_DIR "/bin/tallowmere"), {});
        ASSERT_TRUE(program.waitForStarted(5000));
    }

    // xdotool on the display; its standard output.
    QString xdotool(const QStringList& arguments, bool* ok = nullptr) const
    {
        QString output;
        const int code = display.run(QStringLiteral("xdotool"), arguments, &output);
        if (ok)
            *ok = code == 0;
        return output.trimmed();
    }

    // The program's visible window titled "Tallowmere".
    QString dashboard() const
    {
        bool ok = false;
        const QString found =
            xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(program.processId()), QStringLiteral("--name"), QStringLiteral("^Tallowmere$")},
                &ok);
        if (!ok)
            return {};
        // The notch strip carries the program's name too: the dashboard is the large one.
        for (const QString& window : found.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString shape = xdotool({QStringLiteral("getwindowgeometry"), window});
            const auto size = shape.section(QStringLiteral("Geometry: "), 1).section(QLatin1Char('\n'), 0, 0);
            if (size.section(QLatin1Char('x'), 0, 0).toInt() >= 800)
                return window;
        }
        return {};
    }

    // The middles of the runs of signal yellow down the sidebar's ground: the current entry, as the
    // graphite finish marks it.
    std::vector<int> currentRows(const QString& window) const
    {
        constexpr int height = 700;
        auto* reply = xcb_get_image_reply(connection,
            xcb_get_image(
                connection, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(window.toULong()), groundX, 0, 1, height, ~0u),
            nullptr);
        std::vector<int> middles;
        if (reply && xcb_get_image_data_length(reply) >= 4 * height) {
            const uint8_t* data = xcb_get_image_data(reply);
            int start = -1;
            for (int y = 0; y <= height; ++y) {
                const bool yellow = y < height && signalYellow(QColor(data[4 * y + 2], data[4 * y + 1], data[4 * y]));
                if (yellow && start < 0)
                    start = y;
                if (!yellow && start >= 0) {
                    if (y - start >= 20)
                        middles.push_back((start + y) / 2);
                    start = -1;
                }
            }
        }
        free(reply);
        return middles;
    }

    // Which desk page's entry is current (0 My Desk, 1 Library, 2 Layouts), by where My Desk was.
    int current(const QString& window) const
    {
        const auto rows = currentRows(window);
        if (rows.size() != 1)
            return -1;
        return (rows.front() - myDesk + rowPitch / 2) / rowPitch;
    }

    int rowMiddle(int row) const { return myDesk + row * rowPitch; }

    void click(const QString& window, int row) const
    {
        bool ok = false;
        xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(groundX - 60),

                    QString::number(rowMiddle(row)), QStringLiteral("click"), QStringLiteral("1")},
            &ok);
        ASSERT_TRUE(ok);
    }

    PrivateDisplay display;
    xcb_connection_t* connection = nullptr;
    int myDesk = 0; // the middle of My Desk's entry
    QProcess program;
};

TEST_F(DashboardOnX, TheDashboardMapsAndItsSidebarAndKeysChangePages)
{
    ASSERT_NO_FATAL_FAILURE(startProgram());
    QString window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !(window = dashboard()).isEmpty(); }, deadline)) << "no dashboard";
    // My Desk is current first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return currentRows(window).size() == 1; }, deadline)) << "no entry is current";
    myDesk = currentRows(window).front();
    ASSERT_EQ(current(window), 0);

    ASSERT_NO_FATAL_FAILURE(click(window, 1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return current(window) == 1; }, deadline)) << "Library did not become current";
    ASSERT_NO_FATAL_FAILURE(click(window, 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return current(window) == 2; }, deadline)) << "Layouts did not become current";

    // Ctrl+3 opens the third instrument's section, reached from the Library.
    bool ok = false;
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), window, QStringLiteral("key"),
                QStringLiteral("--clearmodifiers"), QStringLiteral("ctrl+3")},
        &ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(QTest::qWaitFor([&] { return current(window) == 1; }, deadline)) << "no section opened";
}

} // namespace
} // namespace vesk::test
