#pragma once

#include <QString>

#include <vector>

namespace vesk {

// A stretch of answer text in one style.
struct MarkdownRun {
    QString text;
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    // The address the text links to; empty when it links nowhere.
    QString link;

    bool operator==(const MarkdownRun&) const = default;
};

// The inline part of Markdown, as an answer uses it: emphasis, strong emphasis, code spans, links
// and backslash escapes take effect; every other character stays as typed, white space and line
// breaks included (so headings, lists and tables read as written). Anything unbalanced is plain
// text, and so is a link to anything but http or https, since the answer comes from outside. Time
// is linear in the text. Any thread.
namespace AssistantMarkdown {

std::vector<MarkdownRun> parse(const QString& text);
// Rich text for Qt's text layout, white space kept: links in `linkColor`, code in `codeFamily`.
// `lineSpacing` points go between the lines.
QString html(
    const std::vector<MarkdownRun>& runs, const QString& linkColor, const QString& codeFamily, double lineSpacing = 0);

} // namespace AssistantMarkdown

} // namespace vesk
