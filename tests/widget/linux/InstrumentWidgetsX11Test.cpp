// The built plug-in in the widget host on a private X server with openbox and a private sound
// server with a null sink: a clock alone loads no sound-server library, a sound button changes the real output and the widget shows it, a
// snapshot the main program writes reaches the overview with its reload, and editing the overview
// chooses its tiles. The checks run in a child process on Qt's xcb platform.
#include "platform/widgets/HostWidgetCenter.h"
#include "platform/widgets/WidgetExtension.h"
#include "platform/widgets/host/DesktopWidgetWindow.h"
#include "platform/widgets/host/DesktopWidgets.h"
#include "platform/widgets/host/WidgetConfigurationDialog.h"
#include "shared/VeskSnapshot.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"
#include "tests/widget/linux/WidgetHostFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

using platform::widgets::WidgetFamily;

const QString sink = QStringLiteral("vesk_widget_sink");

QString sinkVolume(const PrivatePulseServer& pulse)
{
    QString out;
    pulse.pactl({QStringLiteral("get-sink-volume"), sink}, &out);
    return out;
}

QString faceLabel(platform::widgets::DesktopWidgets& desktop, const QUuid& id)
{
    QWidget* face = content(desktop, id);
    return face ? face->accessibleName() : QString();
}

// Whether this process has a file whose name holds `name` mapped.
bool mapped(const QByteArray& name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}

std::vector<QWidget*> shownTiles(QWidget& face)
{
    std::vector<QWidget*> tiles;
    for (int i = 1; i <= 4; ++i)
        if (auto* tile = face.findChild<QWidget*>(QStringLiteral("widget-overview-tile-%1").arg(i));
            tile && tile->isVisibleTo(&face))
            tiles.push_back(tile);
    return tiles;
}

} // namespace

TEST(InstrumentWidgetsX11, SoundButtonsSnapshotsAndTheOverviewsInstruments)
{
    if (!isDisplayChild())
        return startDisplayAndRunChild();
    PrivatePulseServer pulse({PrivatePulseServer::NullSink{sink, QStringLiteral("Test Output")}});
    if (!pulse.start())
        GTEST_SKIP() << pulse.error().toStdString();
    pulse.exportEnvironment();
    ASSERT_EQ(pulse.pactl({QStringLiteral("set-default-sink"), sink}), 0);
    ASSERT_EQ(pulse.pactl({QStringLiteral("set-sink-volume"), sink, QStringLiteral("50%")}), 0);
    ASSERT_EQ(pulse.pactl({QStringLiteral("set-sink-mute"), sink, QStringLiteral("0")}), 0);

    Host host;
    platform::widgets::DesktopWidgets& desktop = host.start();
    // A clock shown with the intents registered has not reached for the sound server.
    const QUuid clock = desktop.add(QStringLiteral("vesk.clock"), WidgetFamily::medium, QString(), {100, 400});
    ASSERT_TRUE(QTest::qWaitFor([&] { return faceLabel(desktop, clock).startsWith(QStringLiteral("Clock")); }, 15000))
        << faceLabel(desktop, clock).toStdString();
    EXPECT_FALSE(mapped("libtallowmere-audio.so"));
    EXPECT_FALSE(mapped("libpulse"));
    const QUuid audio = desktop.add(QStringLiteral("vesk.audio"), WidgetFamily::small, QString(), {100, 100});
    const QUuid overview = desktop.add(QStringLiteral("vesk.overview"), WidgetFamily::medium, QString(), {400, 100});
    ASSERT_NE(desktop.window(audio), nullptr);
    ASSERT_NE(desktop.window(overview), nullptr);

    // The live entry reads the real output.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return faceLabel(desktop, audio) == QStringLiteral("Audio, 50%, Test Output"); }, 15000))
        << faceLabel(desktop, audio).toStdString();

    EXPECT_TRUE(mapped("libtallowmere-audio.so"));

    // "Raise Volume", clicked on the screen, raises the sink by a sixteenth and the widget follows.
    auto* raise = content(desktop, audio)->findChild<QAbstractButton*>(QStringLiteral("widget-sound-raise"));
    ASSERT_NE(raise, nullptr);
    ASSERT_EQ(raise->accessibleName(), QStringLiteral("Raise Volume"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(desktop.window(audio), 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return raise->isVisible() && raise->isEnabled(); }, 5000));
    ASSERT_TRUE(clickOnScreen(*raise));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sinkVolume(pulse).contains(QStringLiteral("56%")); }, 10000))
        << sinkVolume(pulse).toStdString();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return faceLabel(desktop, audio) == QStringLiteral("Audio, 56%, Test Output"); }, 15000))
        << faceLabel(desktop, audio).toStdString();

    // A snapshot written as the main program writes it, then its reload by kind over the socket,
    // redraws the overview: the stored network reading is fresh and wins.
    QWidget* overviewFace = content(desktop, overview);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shownTiles(*overviewFace).size() == 4; }, 15000));
    const auto file = VeskSnapshot::file(QStringLiteral(VESK_APP_GROUP));
    ASSERT_TRUE(file.has_value());
    const InstrumentReading stored{QStringLiteral("40%"), QStringLiteral("Stored"), 0.4, {}};
    VeskSnapshot(host.clock.now(), stored, stored,
        InstrumentReading{QStringLiteral("Connected"), QStringLiteral("Test route"), std::nullopt, {}}, stored)
        .write(*file);
    platform::widgets::HostWidgetCenter mainProgramCenter(host.endpoint, host.clock);
    mainProgramCenter.reloadTimelines(QStringLiteral("vesk.overview"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto tiles = shownTiles(*overviewFace);
            return tiles.size() == 4 && tiles[2]->accessibleName() == QStringLiteral("Network, Connected, Test route");
        },
        15000));

    // "Edit Widget…" with only Storage left on gives one tile.
    auto menu = desktop.window(overview)->makeMenu();
    QAction* edit = nullptr;
    for (QAction* action : menu->actions())
        if (action->text() == QStringLiteral("Edit Widget…"))
            edit = action;
    ASSERT_NE(edit, nullptr);
    edit->trigger();
    platform::widgets::WidgetConfigurationDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<platform::widgets::WidgetConfigurationDialog*>(top);
                    found && found->isVisible())
                    dialog = found;
            return dialog != nullptr;
        },
        5000));
    for (const char* name : {"audio", "power", "network"})
        dialog->checkbox(QString::fromLatin1(name))->setChecked(false);
    EXPECT_TRUE(dialog->checkbox(QStringLiteral("storage"))->isChecked());
    dialog->accept();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto tiles = shownTiles(*overviewFace);
            return tiles.size() == 1 && tiles[0]->accessibleName().startsWith(QStringLiteral("Storage, "));
        },
        15000));
}

} // namespace vesk::test
