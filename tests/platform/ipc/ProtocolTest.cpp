#include "platform/ipc/Framing.h"
#include "platform/ipc/Messages.h"

#include <gtest/gtest.h>

using namespace platform::ipc;

TEST(FrameReader, CollectsOneMessageFedInAnyChunks)
{
    const QByteArray body = R"({"kind":"reopen"})";
    const QByteArray bytes = frame(body);
    ASSERT_EQ(bytes.left(4), QByteArray("\0\0\0\x11", 4)) << "big-endian length first";

    FrameReader reader;
    for (qsizetype i = 0; i + 1 < bytes.size(); ++i)
        ASSERT_EQ(reader.feed(bytes.mid(i, 1)), FrameReader::State::incomplete) << i;
    EXPECT_EQ(reader.feed(bytes.right(1)), FrameReader::State::complete);
    EXPECT_EQ(reader.body(), body);

    EXPECT_EQ(reader.feed("x"), FrameReader::State::trailing) << "a second message on the same connection";
    EXPECT_EQ(reader.feed(QByteArray()), FrameReader::State::trailing);
}

TEST(FrameReader, RefusesAnOversizeLengthBeforeReadingTheBody)
{
    FrameReader reader(100);
    EXPECT_EQ(reader.feed(QByteArray("\0\0\0\x65", 4)), FrameReader::State::oversize);
    EXPECT_EQ(reader.feed(QByteArray(101, 'x')), FrameReader::State::oversize);

    FrameReader atLimit(100);
    EXPECT_EQ(atLimit.feed(frame(QByteArray(100, ' '))), FrameReader::State::complete);

    FrameReader huge;
    EXPECT_EQ(huge.feed(QByteArray("\xff\xff\xff\xff", 4)), FrameReader::State::oversize);
}

TEST(Messages, EachKindDecodesFromWhatItEncodes)
{
    const OpenRequest open{QStringLiteral("telvar-vesk://open/network")};
    const IntentRequest intent{QStringLiteral("WidgetMusicIntent"), vesk::json::Object{{"action", "toggle"}}};
    const ReloadRequest reload{{QStringLiteral("vesk.audio"), QStringLiteral("vesk.overview")}};

    EXPECT_EQ(vesk::encode(open), QByteArray(R"({"kind":"open","link":"telvar-vesk://open/network"})"));
    EXPECT_EQ(vesk::encode(ReopenRequest{}), QByteArray(R"({"kind":"reopen"})"));
    EXPECT_EQ(
        vesk::encode(intent), QByteArray(R"({"kind":"intent","name":"WidgetMusicIntent","args":{"action":"toggle"}})"));
    EXPECT_EQ(vesk::encode(reload), QByteArray(R"({"kind":"reload","kinds":["vesk.audio","vesk.overview"]})"));

    const auto parsed = [](const QByteArray& bytes) { return *vesk::json::parse(bytes); };
    EXPECT_EQ(decodeRequest<OpenRequest>(parsed(vesk::encode(open))), open);
    EXPECT_EQ(decodeRequest<ReopenRequest>(parsed(vesk::encode(ReopenRequest{}))), ReopenRequest{});
    EXPECT_EQ(decodeRequest<IntentRequest>(parsed(vesk::encode(intent))), intent);
    EXPECT_EQ(decodeRequest<ReloadRequest>(parsed(vesk::encode(reload))), reload);
    EXPECT_EQ(decodeRequest<ReopenRequest>(parsed(vesk::encode(open))), std::nullopt) << "another kind";
}

TEST(Messages, FieldsOfTheWrongTypeDoNotDecode)
{
    const auto refused = [](const char* text) { return *vesk::json::parse(QByteArray(text)); };
    EXPECT_FALSE(decodeRequest<OpenRequest>(refused(R"({"kind":"open"})")));
    EXPECT_FALSE(decodeRequest<OpenRequest>(refused(R"({"kind":"open","link":5})")));
    EXPECT_FALSE(decodeRequest<OpenRequest>(refused(R"({"kind":"open","link":null})")));
    EXPECT_FALSE(decodeRequest<IntentRequest>(refused(R"({"kind":"intent","name":"x"})")));
    EXPECT_FALSE(decodeRequest<IntentRequest>(refused(R"({"kind":"intent","name":"x","args":[]})")));
    EXPECT_FALSE(decodeRequest<IntentRequest>(refused(R"({"kind":"intent","name":true,"args":{}})")));
    EXPECT_FALSE(decodeRequest<ReloadRequest>(refused(R"({"kind":"reload","kinds":["vesk.audio",1]})")));
    EXPECT_FALSE(decodeRequest<ReloadRequest>(refused(R"({"kind":"reload","kinds":"vesk.audio"})")));
    EXPECT_EQ(kindOf(refused(R"({"kind":7})")), std::nullopt);
    EXPECT_EQ(kindOf(refused(R"(["reopen"])")), std::nullopt);
}

TEST(Messages, AReplyIsOkOrAnErrorText)
{
    EXPECT_EQ(vesk::encode(Reply::success()), QByteArray(R"({"ok":true})"));
    EXPECT_EQ(vesk::encode(Reply::failure(QStringLiteral("No sound output is available."))),
        QByteArray(R"({"error":"No sound output is available."})"));
    EXPECT_EQ(vesk::decode<Reply>(R"({"ok":true})"), Reply::success());
    EXPECT_EQ(vesk::decode<Reply>(R"({"error":"gone"})"), Reply::failure(QStringLiteral("gone")));
    for (const char* bad : {R"({"ok":false})", R"({})", R"({"error":1})", R"({"ok":"yes"})", "[]"})
        EXPECT_EQ(vesk::decode<Reply>(bad), std::nullopt) << bad;
}
