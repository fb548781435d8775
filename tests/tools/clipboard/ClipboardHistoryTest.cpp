// The clipboard history on the process's own clipboard (the offscreen platform keeps it in
// memory and reports each change), with the manual clock.
#include "app/tools/clipboard/ClipboardHistory.h"
#include "platform/clock/ManualClock.h"
#include "platform/defaults/Defaults.h"
#include "tests/support/TestEnvironment.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

// Returns real encoded PNG bytes, so a test can offer them as a target and later decode them
// again. The buffer writes straight into the local array, and nothing touches the disk.
QByteArray png(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The leading # line is a comment in this format and the lines end in CRLF, so a reader has to
// skip the first line. For 60 files the result has 61 lines and 60 links, file 0 to file 59, with
// the space in each name percent-encoded.
QByteArray uriList(int files)
{
    QByteArray list = "# copied\r\n";
    for (int i = 0; i < files; ++i)
        list += QUrl::fromLocalFile(QStringLiteral("/home/u/file %1.txt").arg(i)).toEncoded() + "\r\n";
    return list;
}

class History : public ::testing::Test {
protected:
    // The clipboard belongs to the process and outlives each test, so what an earlier test left is
    // dropped here. The members are already built by then, but the history is still off.
    History() { clipboard.clear(); }

    void copy(const QString& text) { clipboard.setText(text); }
    // Offers several types as one copy: the targets are gathered first and set together, so the
    // history sees one change and has to choose among them.
    void copy(std::initializer_list<std::pair<QString, QByteArray>> targets)
    {
        // The clipboard takes ownership in setMimeData, so there is no delete.
        auto* mime = new QMimeData;
        for (const auto& [type, data] : targets)
            mime->setData(type, data);
        clipboard.setMimeData(mime);
    }
    // Follows the order of the entries, newest first.
    QStringList titles() const
    {
        QStringList out;
        for (const auto& entry : history.entries())
            out << entry.title();
        return out;
    }

    std::unique_ptr<platform::defaults::Defaults> defaults =
        platform::defaults::Defaults::isolated(TestEnvironment::current().makeFolder(QStringLiteral("defaults")));
    platform::clock::ManualClock clock;
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // Declared last because its initialiser uses the three members above, which also outlive it.
    ClipboardHistory history{*defaults, clock, clipboard};
};

TEST_F(History, OffUntilSwitchedOnAndThenOnlyWhatIsCopiedAfterwards)
{
    copy(QStringLiteral("before"));
    history.start();
    EXPECT_FALSE(history.enabled());
    copy(QStringLiteral("while off"));
    EXPECT_TRUE(history.entries().empty());

    QSignalSpy enabled(&history, &ClipboardHistory::enabledChanged);
    history.setEnabled(true);
    EXPECT_EQ(enabled.count(), 1);
    EXPECT_EQ(defaults->boolean(ClipboardHistory::key), true);
    // The clipboard still holds "while off" at this moment; switching on must not pick it up.
    EXPECT_TRUE(history.entries().empty());
    copy(QStringLiteral("after"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("after")});

    // A later start, as the next launch makes, watches at once.
    ClipboardHistory next{*defaults, clock, clipboard};
    // The switch comes from the defaults both histories share; setEnabled is never called on this
    // one.
    next.start();
    EXPECT_TRUE(next.enabled());
}

TEST_F(History, FiftyNewestStayAndTheSameTextTwiceIsOneFreshEntry)
{
    history.setEnabled(true);
    // Copies "text 0" to "text 50", 51 in all, so exactly one, "text 0", has to go.
    for (int i = 0; i < 51; ++i)
        copy(QStringLiteral("text %1").arg(i));
    ASSERT_EQ(history.entries().size(), 50u);
    EXPECT_EQ(titles().front(), QStringLiteral("text 50"));
    EXPECT_EQ(titles().back(), QStringLiteral("text 1"));

    // Taken by value, because the next copy removes this entry from the list.
    const auto old = history.entries().back();
    clock.advance(60);
    copy(QStringLiteral("text 1"));
    ASSERT_EQ(history.entries().size(), 50u);
    EXPECT_EQ(titles().front(), QStringLiteral("text 1"));
    EXPECT_EQ(titles().count(QStringLiteral("text 1")), 1);
    EXPECT_NE(history.entries().front().id, old.id);
    // The manual clock stood still during the loop, so the difference is exactly the 60 it was
    // advanced by.
    EXPECT_EQ(history.entries().front().date.since(old.date), 60);
}

TEST_F(History, TextsThatAreNotRecorded)
{
    history.setEnabled(true);
    struct Case {
        const char* name;
        QString text;
        bool recorded;
    };
    // The limit counts UTF-8 bytes, not characters: the last case has 200,000 characters but
    // 199,999 + 2 = 200,001 bytes.
    const std::vector<Case> cases{
        {"only spaces and newlines", QStringLiteral("  \n\t \n"), false},
        {"200,001 bytes", QString(200'001, u'a'), false},
        {"200,000 bytes", QString(200'000, u'a'), true},
        {"199,999 bytes and a two-byte letter", QString(199'999, u'a') + QStringLiteral("é"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty list, so the size tells about this one copy alone.
        history.clear();
        copy(c.text);
        EXPECT_EQ(history.entries().size(), c.recorded ? 1u : 0u);
        // A kept text holds its own bytes, not the conversion's reserve of three a character.
        if (c.recorded) {
            // For 200,000 letters the capacity must stay under 200,064, where three bytes a
            // character would reserve 600,000.
            EXPECT_LT(
                std::get<ClipboardEntry::Text>(history.entries().front().content).utf8.capacity(), c.text.size() + 64);
        }
    }
}

TEST_F(History, PrivateItemsAreNeverRecorded)
{
    history.setEnabled(true);
    // Here the value of the hint decides, while the types in the loop below mark a copy by being
    // present, even with empty data.
    copy({{QStringLiteral("text/plain"), "hunter2"}, {ClipboardHistory::passwordHint, "secret"}});
    for (const auto& marker : ClipboardHistory::privateTypes)
        copy({{QStringLiteral("text/plain"), "hunter2"}, {marker, {}}});
    EXPECT_TRUE(history.entries().empty());
    // The hint with another value marks nothing.
    copy({{QStringLiteral("text/plain"), "shown"}, {ClipboardHistory::passwordHint, "public"}});
    EXPECT_EQ(titles(), QStringList{QStringLiteral("shown")});
}

TEST_F(History, FilesComeBeforeTextAndKeepTheFirstFifty)
{
    history.setEnabled(true);
    copy({{QStringLiteral("text/uri-list"), uriList(60)}, {QStringLiteral("text/plain"), "paths"}});
    ASSERT_EQ(history.entries().size(), 1u);
    // Refers into the list, so it is read before the next copy changes the entries.
    const auto& files = std::get<ClipboardEntry::Files>(history.entries().front().content);
    ASSERT_EQ(files.urls.size(), 50u);
    // The links are numbered from 0, so the fiftieth is file 49; files 50 to 59 are dropped.
    EXPECT_EQ(files.urls.back().toLocalFile(), QStringLiteral("/home/u/file 49.txt"));
    EXPECT_EQ(titles().front(), QStringLiteral("50 files"));
    EXPECT_EQ(history.entries().front().icon(), QStringLiteral("doc"));

    // GNOME's own list where there is no uri-list; one file is titled by its name.
    copy({{QStringLiteral("x-special/gnome-copied-files"), "copy\nfile:///home/u/report.pdf"}});
    EXPECT_EQ(titles().front(), QStringLiteral("report.pdf"));

    // A list of web links is no file: its text is recorded.
    copy({{QStringLiteral("text/uri-list"), "https://example.org/\r\n"},
        {QStringLiteral("text/plain"), "https://example.org/"}});
    EXPECT_EQ(titles().front(), QStringLiteral("https://example.org/"));
    EXPECT_EQ(history.entries().front().icon(), QStringLiteral("link"));
}

TEST_F(History, ImagesArePngElseTiffUpToTheirCap)
{
    history.setEnabled(true);
    const QByteArray picture = png({4, 4}, Qt::red);
    // TIFF is offered first and PNG is still taken, so the order of the offer does not decide.
    copy({{QStringLiteral("image/tiff"), "tiff bytes"}, {QStringLiteral("image/png"), picture}});
    ASSERT_EQ(history.entries().size(), 1u);
    const auto* image = history.entries().front().image();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->bytes, picture);
    EXPECT_EQ(image->type, "image/png");
    EXPECT_EQ(titles().front(), QStringLiteral("Image"));
    EXPECT_EQ(history.entries().front().icon(), QStringLiteral("photo"));

    copy({{QStringLiteral("image/tiff"), "tiff bytes"}});
    EXPECT_EQ(history.entries().front().image()->type, "image/tiff");

    // Too long a text falls through to the image.
    copy({{QStringLiteral("text/plain"), QByteArray(200'001, 'a')}, {QStringLiteral("image/png"), picture}});
    // Still two: the same picture was already in the list, and its new copy replaces the older
    // entry.
    EXPECT_EQ(history.entries().size(), 2u);
    EXPECT_EQ(titles().front(), QStringLiteral("Image"));

    copy({{QStringLiteral("image/png"), QByteArray(ClipboardHistory::imageLimit + 1, 'x')}});
    // These bytes match no earlier entry, so recording them would have made three.
    EXPECT_EQ(history.entries().size(), 2u);
}

TEST_F(History, PastingBackIsNotRecordedAndKeepsTheEntry)
{
    history.setEnabled(true);
    copy(QStringLiteral("first"));
    clock.advance(30);
    copy(QStringLiteral("second"));
    // A copy of the entry, since pasting back moves it within the list.
    const ClipboardEntry first = history.entries().back();
    // With the clock moved on, an entry recorded afresh would carry another date and fail the
    // comparison below.
    clock.advance(30);
    history.copy(first);
    EXPECT_EQ(clipboard.text(), QStringLiteral("first"));
    ASSERT_EQ(history.entries().size(), 2u);
    EXPECT_EQ(history.entries().front(), first); // same id and date
    EXPECT_EQ(titles().back(), QStringLiteral("second"));

    // Files go back as links the file managers read.
    copy({{QStringLiteral("text/uri-list"), uriList(2)}});
    history.copy(history.entries().front());
    // The clipboard owns this data; it is read before anything else is copied.
    const QMimeData* mime = clipboard.mimeData();
    EXPECT_EQ(mime->urls().size(), 2);
    EXPECT_TRUE(mime->data(QStringLiteral("x-special/gnome-copied-files")).startsWith("copy\nfile:///"));
    EXPECT_EQ(history.entries().size(), 3u);
}

TEST_F(History, ABrokenImagePastedBackLeavesTheClipboardAsItWas)
{
    history.setEnabled(true);
    // Recording keeps the bytes without decoding them, so a broken picture only shows when it is
    // pasted back.
    copy({{QStringLiteral("image/png"), "not a picture"}});
    ASSERT_EQ(history.entries().size(), 1u);
    const ClipboardEntry broken = history.entries().front();
    copy(QStringLiteral("still here"));
    history.copy(broken);
    EXPECT_EQ(clipboard.text(), QStringLiteral("still here"));
    // The failed paste does not move the broken entry to the front either.
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("still here"), QStringLiteral("Image")}));

    // A sound image goes back decoded.
    copy({{QStringLiteral("image/png"), png({3, 2}, Qt::blue)}});
    history.copy(history.entries().front());
    EXPECT_EQ(qvariant_cast<QImage>(clipboard.mimeData()->imageData()).size(), QSize(3, 2));
}

TEST_F(History, RemoveClearAndSwitchingOff)
{
    history.setEnabled(true);
    copy(QStringLiteral("a"));
    copy(QStringLiteral("b"));
    copy(QStringLiteral("c"));
    // The list reads c, b, a, so index 1 is "b".
    history.remove(history.entries()[1]);
    EXPECT_EQ(titles(), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    history.clear();
    EXPECT_TRUE(history.entries().empty());
    EXPECT_TRUE(history.enabled());
    copy(QStringLiteral("d"));
    EXPECT_EQ(titles(), QStringList{QStringLiteral("d")});

    history.setEnabled(false);
    EXPECT_FALSE(history.enabled());
    EXPECT_TRUE(history.entries().empty());
    EXPECT_EQ(defaults->boolean(ClipboardHistory::key), false);
    copy(QStringLiteral("e"));
    history.setEnabled(true);
    // "e" was copied while off and is still on the clipboard, yet switching on again leaves it
    // out.
    EXPECT_TRUE(history.entries().empty());
}

TEST(ClipboardEntryTitle, TextsAreTrimmedCutAndKeptOnOneLine)
{
    // Id and date stay at their defaults, as the title here depends on the text alone.
    const auto title = [](const QString& text) {
        return ClipboardEntry{{}, ClipboardEntry::Text{text.toUtf8()}, {}}.title();
    };
    EXPECT_EQ(title(QStringLiteral("  two\nlines \n")), QStringLiteral("two lines"));
    EXPECT_EQ(title(QString(250, u'x')).size(), 200);
    // A letter outside the basic plane is never split.
    const QString clef = QStringLiteral("\U0001D11E");
    // The clef takes two UTF-16 units. The cut counts whole letters, so 199 + 1 makes 200 and only
    // the second clef goes, though the result is 201 units long.
    EXPECT_EQ(title(QString(199, u'x') + clef + clef), QString(199, u'x') + clef);

    const auto icon = [](const char* text) { return ClipboardEntry{{}, ClipboardEntry::Text{text}, {}}.icon(); };
    EXPECT_EQ(icon("http://example.org/a"), QStringLiteral("link"));
    EXPECT_EQ(icon("mailto:a@example.org"), QStringLiteral("text.alignleft"));
    // A web scheme with no host after it does not count as a link.
    EXPECT_EQ(icon("https://"), QStringLiteral("text.alignleft"));
}

} // namespace
} // namespace vesk::test
