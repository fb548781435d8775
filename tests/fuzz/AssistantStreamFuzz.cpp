#include "app/services/assistant/AssistantMarkdown.h"
#include "app/services/assistant/AssistantStream.h"

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// The command-line tool's output and the answer text it carries: no crash; the lines come out the
// same however the bytes are split between reads, with or without a limit on their length; and the answer's runs show no more than its text,
// link nowhere but the web, and give the text back unchanged when it holds no inline syntax.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vesk;
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    QList<QByteArray> whole;
    AssistantLines all;
    all.feed(bytes, [&](QByteArrayView line) { whole.append(line.toByteArray()); });
    all.finish([&](QByteArrayView line) { whole.append(line.toByteArray()); });
    QList<QByteArray> pieces;
    AssistantLines split;
    const qsizetype step = size > 0 ? 1 + data[0] % 7 : 1;
    for (qsizetype at = 0; at < bytes.size(); at += step)
        split.feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)),
            [&](QByteArrayView line) { pieces.append(line.toByteArray()); });
    split.finish([&](QByteArrayView line) { pieces.append(line.toByteArray()); });
    if (whole != pieces)
        std::abort();
    // With a limit, both splits stop at the same line and hand on nothing longer.
    const qsizetype limit = size > 1 ? data[1] % 64 : 0;
    QList<QByteArray> bounded, boundedPieces;
    AssistantLines capped(limit);
    capped.feed(bytes, [&](QByteArrayView line) { bounded.append(line.toByteArray()); });
    capped.finish([&](QByteArrayView line) { bounded.append(line.toByteArray()); });
    AssistantLines cappedSplit(limit);
    for (qsizetype at = 0; at < bytes.size(); at += step)
        cappedSplit.feed(QByteArrayView(bytes).sliced(at, std::min(step, bytes.size() - at)),
            [&](QByteArrayView line) { boundedPieces.append(line.toByteArray()); });
    cappedSplit.finish([&](QByteArrayView line) { boundedPieces.append(line.toByteArray()); });
    if (bounded != boundedPieces || capped.overflowed() != cappedSplit.overflowed())
        std::abort();
    const bool tooLong =
        std::any_of(whole.begin(), whole.end(), [&](const QByteArray& line) { return line.size() > limit; });
    if (capped.overflowed() != tooLong || (!tooLong && bounded != whole))
        std::abort();
    for (const QByteArray& line : bounded)
        if (line.size() > limit)
            std::abort();
    for (const QByteArray& line : whole) {
        if (line.contains('\n') || line.contains('\r'))
            std::abort();
        const auto event = AssistantStream::parse(line);
        if (event.kind == AssistantStream::Event::Kind::skip && (!event.text.isEmpty() || event.isError))
            std::abort();
        (void)AssistantStream::explain(event.text);
    }
    (void)AssistantStream::decodeStrictly(bytes.left(2000));

    const QString text = QString::fromUtf8(bytes);
    const auto runs = AssistantMarkdown::parse(text);
    qsizetype shown = 0;
    QString joined;
    for (const MarkdownRun& run : runs) {
        shown += run.text.size();
        joined += run.text;
        if (!run.link.isEmpty() && !run.link.startsWith(QLatin1String("http"), Qt::CaseInsensitive))
            std::abort();
    }
    if (shown > text.size())
        std::abort();
    const bool syntax = text.contains(u'*') || text.contains(u'_') || text.contains(u'`') || text.contains(u'[')
        || text.contains(u'\\');
    if (!syntax && joined != text)
        std::abort();
    (void)AssistantMarkdown::html(runs, QStringLiteral("#fff"), QStringLiteral("Mono"));
    return 0;
}
