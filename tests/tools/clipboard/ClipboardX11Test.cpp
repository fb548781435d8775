// The clipboard history on a real X server: another program (xclip) owns the clipboard, the history
// reads its targets without waiting on it, and what the history pastes back is read by xclip
// again. In a display child.
#include "app/tools/clipboard/ClipboardHistory.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "platform/windows/ClipboardReader.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestServers.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

constexpr int patience = 15000;

// What another program pastes. Our own process may own the clipboard, so the main loop keeps
// answering while xclip asks.
QByteArray xclipPaste(const QString& target = QStringLiteral("UTF8_STRING"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
            QStringLiteral("-o")});
    if (!QTest::qWaitFor([&] { return xclip.state() == QProcess::NotRunning; }, patience))
        xclip.kill();
    return xclip.readAllStandardOutput();
}

// xclip takes the clipboard with `bytes` offered as `target`, and keeps it until another owner
// comes; false when it could not start or never came to answer. Its parent returns before the
// child it leaves behind has finished taking the selection, and the child of the copy before may
// still take it back then, so the copy counts once a paste reads it.
bool xclipCopy(const QByteArray& bytes, const QString& target = QStringLiteral("UTF8_STRING"))
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), target,
            QStringLiteral("-i")});
    if (!xclip.waitForStarted(patience))
        return false;
    xclip.write(bytes);
    xclip.closeWriteChannel();
    if (!xclip.waitForFinished(patience) || xclip.exitCode() != 0)
        return false;
    return QTest::qWaitFor([&] { return xclipPaste(target) == bytes; }, patience);
}

class ClipboardX11 : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty())
            GTEST_SKIP() << "xclip is not installed";
    }

    bool start()
    {
        if (isDisplayChild())
            return true;
        PrivateDisplay display;
        if (!display.start(QStringLiteral("1024x768"))) {
            ADD_FAILURE() << display.error().toStdString();
            return false;
        }
        runInDisplayChild(display);
        return false;
    }

    bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, patience); }
    QString front() const { return history->entries().empty() ? QString() : history->entries().front().title(); }
    // Copies a text and waits until it is recorded: what was copied before it has been read.
    bool copyAndWait(const QString& text)
    {
        return xclipCopy(text.toUtf8()) && until([&] { return front() == text; });
    }

    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::clock::ManualClock clock;
    std::unique_ptr<ClipboardHistory> history;
};

TEST_F(ClipboardX11, AnotherProgramsCopiesAreRecordedWithinTheCaps)
{
    if (!start())
        return;
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto reader = platform::windows::ClipboardReader::forDesktop();
    ASSERT_TRUE(reader);
    history = std::make_unique<ClipboardHistory>(*defaults, clock, *QGuiApplication::clipboard(), std::move(reader));
    ASSERT_TRUE(xclipCopy("there before"));
    history->setEnabled(true);

    for (int i = 0; i < 51; ++i)
        ASSERT_TRUE(copyAndWait(QStringLiteral("copy %1").arg(i))) << i;
    EXPECT_EQ(history->entries().size(), 50u);
    EXPECT_EQ(history->entries().back().title(), QStringLiteral("copy 1"));

    ASSERT_TRUE(copyAndWait(QStringLiteral("copy 10")));
    EXPECT_EQ(history->entries().size(), 50u);

    // Not recorded: the next copy shows the one before was read and passed over.
    history->clear();
    for (const QByteArray& refused : {QByteArray(200'001, 'a'), QByteArray("   \n  ")}) {
        ASSERT_TRUE(xclipCopy(refused));
        ASSERT_TRUE(copyAndWait(QStringLiteral("marker %1").arg(refused.size())));
        EXPECT_EQ(history->entries().size(), 1u);
        history->clear();
    }
    ASSERT_TRUE(xclipCopy(QByteArray(200'000, 'b')));
    ASSERT_TRUE(until([&] { return history->entries().size() == 1; }));

    QByteArray files;
    for (int i = 0; i < 60; ++i)
        files += QUrl::fromLocalFile(QStringLiteral("/tmp/copied %1").arg(i)).toEncoded() + "\r\n";
    ASSERT_TRUE(xclipCopy(files, QStringLiteral("text/uri-list")));
    ASSERT_TRUE(until([&] { return front() == QStringLiteral("50 files"); }));

    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    ASSERT_TRUE(xclipCopy(png, QStringLiteral("image/png")));
    ASSERT_TRUE(until([&] { return front() == QStringLiteral("Image"); }));
    EXPECT_EQ(history->entries().front().image()->bytes, png);

    // Larger than one request: xclip sends it in pieces. It serves one such paste at a time, so the
    // copy is not pasted back here while the history reads it.
    QByteArray large = png + QByteArray(5'000'000, '\x7f');
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"),
        {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"), QStringLiteral("image/png"),
            QStringLiteral("-i")});
    ASSERT_TRUE(xclip.waitForStarted(patience));
    xclip.write(large);
    xclip.closeWriteChannel();
    ASSERT_TRUE(xclip.waitForFinished(patience));
    ASSERT_TRUE(until([&] { return history->entries().front().image()->bytes.size() == large.size(); }));
    EXPECT_EQ(history->entries().front().image()->bytes, large);

    history->setEnabled(false);
    EXPECT_TRUE(history->entries().empty());
}

TEST_F(ClipboardX11, PastingBackReachesOtherProgramsWithoutARecord)
{
    if (!start())
        return;
    history = std::make_unique<ClipboardHistory>(
        *defaults, clock, *QGuiApplication::clipboard(), platform::windows::ClipboardReader::forDesktop());
    history->setEnabled(true);
    ASSERT_TRUE(copyAndWait(QStringLiteral("first")));
    clock.advance(40);
    ASSERT_TRUE(copyAndWait(QStringLiteral("second")));
    const ClipboardEntry first = history->entries().back();

    history->copy(first);
    EXPECT_EQ(xclipPaste(), "first");
    EXPECT_EQ(history->entries().size(), 2u);
    EXPECT_EQ(history->entries().front(), first);

    // A picture that no longer decodes leaves what the clipboard held.
    ASSERT_TRUE(xclipCopy("not a picture", QStringLiteral("image/png")));
    ASSERT_TRUE(until([&] { return front() == QStringLiteral("Image"); }));
    const ClipboardEntry broken = history->entries().front();
    ASSERT_TRUE(copyAndWait(QStringLiteral("kept")));
    history->copy(broken);
    EXPECT_EQ(xclipPaste(), "kept");
    EXPECT_EQ(front(), QStringLiteral("kept"));
}

} // namespace
} // namespace vesk::test
