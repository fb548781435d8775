/*
 * Pins how Markdown text is split into styled runs and how those runs become HTML. A table
 * compares parse() with exact run lists made by small helpers, a second test passes parsed runs
 * through html() into a QTextDocument, and a third feeds long repetitive text and bounds what
 * comes back.
 */
#include "app/services/assistant/AssistantMarkdown.h"

#include <QElapsedTimer>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace vesk {

// GoogleTest finds this overload through the namespace of MarkdownRun, so it has to stay outside
// the unnamed one below. A failed comparison then prints "both" em strong, for instance.
void PrintTo(const MarkdownRun& run, std::ostream* os)
{
    *os << '"' << run.text.toStdString() << '"' << (run.emphasis ? " em" : "") << (run.strong ? " strong" : "")
        << (run.code ? " code" : "") << (run.link.isEmpty() ? "" : " → " + run.link.toStdString());
}

namespace {

MarkdownRun styled(const char* text, bool emphasis, bool strong, bool code = false)
{
    // The braces fill MarkdownRun by position: text, emphasis, strong, code, link. Swapping two of
    // the flags would still compile.
    return {QString::fromUtf8(text), emphasis, strong, code, QString()};
}
MarkdownRun plain(const char* text)
{
    return styled(text, false, false);
}
MarkdownRun em(const char* text)
{
    return styled(text, true, false);
}
MarkdownRun strong(const char* text)
{
    return styled(text, false, true);
}
MarkdownRun code(const char* text)
{
    return styled(text, false, false, true);
}
MarkdownRun link(const char* text, const char* url, bool emphasis = false)
{
    return {QString::fromUtf8(text), emphasis, false, false, QString::fromUtf8(url)};
}

TEST(AssistantMarkdownTest, InlineSyntaxTakesEffectAndEverythingElseStaysAsTyped)
{
    struct Case {
        const char* text;
        std::vector<MarkdownRun> runs;
    };
    // Neighbouring plain text must come out as one run: "2 * 3 * 4" is not split at its stars. A
    // fence of two backticks lets a single one through, and the space inside each fence is
    // dropped. With crossing markers the first pair that closes wins, so the later stars stay as
    // text.
    const std::vector<Case> cases{
        {"Use *this* one", {plain("Use "), em("this"), plain(" one")}},
        {"A **bold** _move_", {plain("A "), strong("bold"), plain(" "), em("move")}},
        {"***both***", {styled("both", true, true)}},
        {"Run `ls -l *.txt` now", {plain("Run "), code("ls -l *.txt"), plain(" now")}},
        {"`` a ` b ``", {code("a ` b")}},
        {"See [the docs](https://example.org/a_b) *today*",
            {plain("See "), link("the docs", "https://example.org/a_b"), plain(" "), em("today")}},
        {"[*styled*](http://x.test)", {link("styled", "http://x.test", true)}},
        // Blocks read as typed, white space and line breaks included.
        {"# Heading\n- one\n- two\n\n| a | b |", {plain("# Heading\n- one\n- two\n\n| a | b |")}},
        {"  indented\n1. first", {plain("  indented\n1. first")}},
        // Unbalanced or crossing syntax is plain text.
        {"2 * 3 * 4", {plain("2 * 3 * 4")}},
        {"*open only", {plain("*open only")}},
        {"**unclosed *inner*", {plain("**unclosed "), em("inner")}},
        {"*a **b* c**", {em("a **b"), plain(" c**")}},
        {"`no close", {plain("`no close")}},
        {"[no link] (here)", {plain("[no link] (here)")}},
        {"[broken](https://x.test", {plain("[broken](https://x.test")}},
        {"snake_case_name", {plain("snake_case_name")}},
        {"\\*not emphasis\\*", {plain("*not emphasis*")}},
        {"****four****", {plain("****four****")}},
        // Only the web's schemes link; others show as typed.
        {"[notes](file:///etc/passwd)", {plain("[notes](file:///etc/passwd)")}},
        {"[go](telvar-vesk://open) and [js](javascript:alert(1))",
            {plain("[go](telvar-vesk://open) and [js](javascript:alert(1))")}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The lists are compared whole, so an empty input must give no runs, not one empty run.
        EXPECT_EQ(AssistantMarkdown::parse(QString::fromUtf8(c.text)), c.runs);
    }
}

TEST(AssistantMarkdownTest, TheRichTextKeepsWhiteSpaceAndEscapesTheAnswer)
{
    const auto runs =
        AssistantMarkdown::parse(QStringLiteral("<b>not bold</b>\n  *x* [a](https://e.test/?a=1&b=\"2\")"));
    QTextDocument document;
    document.setHtml(AssistantMarkdown::html(runs, QStringLiteral("#ffc93c"), QStringLiteral("DejaVu Sans Mono")));
    // The tags show as text only if they were escaped, and the line break with its two spaces
    // survives only if html() keeps HTML from collapsing white space.
    EXPECT_EQ(document.toPlainText(), QStringLiteral("<b>not bold</b>\n  x a"));
    // A raw quote in the address would end the href early.
    EXPECT_TRUE(document.toHtml().contains(QStringLiteral("href=\"https://e.test/?a=1&amp;b=&quot;2&quot;\"")));
}

// Linear time: a quadratic scan of these would outlast the test's time limit.
TEST(AssistantMarkdownTest, PathologicalInputsFinishWithinTheirText)
{
    for (const QString& unit : {QStringLiteral("*a **b "), QStringLiteral("[a](xx"), QStringLiteral("`` ` ``` "),
             QStringLiteral("[[[]("), QStringLiteral("_a __b ___c ")}) {
        SCOPED_TRACE(unit.toStdString());
        // "*a **b " is 7 characters, so this text has 140,000 with 40,000 openers; scanning the
        // rest for each would read billions of characters.
        const QString text = unit.repeated(20'000);
        const auto runs = AssistantMarkdown::parse(text);
        qsizetype shown = 0;
        for (const auto& run : runs)
            shown += run.text.size();
        // Parsing may drop markers but adds no text, and it must not give up with nothing.
        EXPECT_LE(shown, text.size());
        EXPECT_GT(shown, 0);
    }
}

} // namespace
} // namespace vesk
