/*
 * Runs one LinkDetector over a table of texts and compares the complete list of links for each, so
 * a missing, extra, misordered or badly trimmed link fails the case and prints its text.
 */
#include "platform/calendar/LinkDetector.h"

#include <gtest/gtest.h>

using platform::calendar::LinkDetector;

TEST(LinkDetector, FindsWrittenOutLinksWithoutTheirSurroundingPunctuation)
{
    struct Case {
        QString text;
        std::vector<QString> links;
    };
    // A closing bracket stays only if the link opened it: "a_(b))" keeps the first and drops the
    // second. A scheme with nothing after it is no link, and "xhttps" counts as a scheme of its
    // own.
    const std::vector<Case> cases{
        {QStringLiteral("Join https://zoom.us/j/1. Or https://meet.google.com/abc-defg-hij!"),
            {QStringLiteral("https://zoom.us/j/1"), QStringLiteral("https://meet.google.com/abc-defg-hij")}},
        {QStringLiteral("(see https://example.com/a_(b)) and <https://zoom.us/j/2>"),
            {QStringLiteral("https://example.com/a_(b)"), QStringLiteral("https://zoom.us/j/2")}},
        {QStringLiteral("\"https://zoom.us/j/3\",https://zoom.us/j/4;"),
            {QStringLiteral("https://zoom.us/j/3"), QStringLiteral("https://zoom.us/j/4")}},
        {QStringLiteral("line\nhttps://teams.microsoft.com/meet/5?p=1\tnext"),
            {QStringLiteral("https://teams.microsoft.com/meet/5?p=1")}},
        {QStringLiteral("no links: zoom.us/j/1, https://, mailto:someone"), {}},
        {QStringLiteral("xhttps://zoom.us/j/6"), {QStringLiteral("xhttps://zoom.us/j/6")}},
    };
    const LinkDetector detector;
    for (const auto& c : cases)
        EXPECT_EQ(detector.links(c.text), c.links) << c.text.toStdString();
}
