/*
 * Turns the tool's raw output into lines, and lines into answer pieces or a closing result. The
 * line cutter keeps an unfinished line between reads and passes each whole one to a callback,
 * whose text can then go through the parser. Separate helpers word an error for the user and
 * decode bytes strictly as UTF-8. Only the line cutter holds state, and going past its limit ends
 * it for good.
 */
#include "app/services/assistant/AssistantStream.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <utility>

namespace vesk {

namespace AssistantStream {

namespace {

constexpr int errorCharacters = 300;

// Counts grapheme clusters, not UTF-16 units, so the cut never splits an emoji or an accented
// letter. A text with fewer than `count` clusters comes back whole.
QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (int i = 0; i < count; ++i) {
        if (finder.toNextBoundary() == -1)
            return text;
    }
    return text.left(finder.position());
}

} // namespace

// Each level is checked for its JSON type before it is used, so malformed or unfamiliar lines end
// as the default skip event and never as an error.
Event parse(QByteArrayView line)
{
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray());
    if (!document.isObject())
        return {};
    const QJsonObject object = document.object();
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return {};
    if (type.toString() == QLatin1String("stream_event")) {
        const QJsonValue event = object.value(QLatin1String("event"));
        if (!event.isObject() || event[QLatin1String("type")].toString() != QLatin1String("content_block_delta"))
            return {};
        const QJsonValue delta = event[QLatin1String("delta")];
        if (!delta.isObject() || delta[QLatin1String("type")].toString() != QLatin1String("text_delta"))
            return {};
        const QJsonValue text = delta[QLatin1String("text")];
        if (!text.isString())
            return {};
        return {Event::Kind::delta, text.toString(), false};
    }
    if (type.toString() == QLatin1String("result")) {
        const QJsonValue result = object.value(QLatin1String("result"));
        const QJsonValue isError = object.value(QLatin1String("is_error"));
        // A missing or non-boolean "is_error" counts as success, and a result that is not a string
        // becomes empty text.
        return {Event::Kind::result, result.isString() ? result.toString() : QString(),
            isError.isBool() && isError.toBool()};
    }
    return {};
}

// The first match wins and case is ignored: "Login limit reached" gives the sign-in text, not the
// limit text.
QString explain(const QString& error)
{
    const QString lower = error.toLower();
    if (lower.contains(QLatin1String("log in")) || lower.contains(QLatin1String("login"))
        || lower.contains(QLatin1String("not authenticated")))
        return signedOutText;
    if (lower.contains(QLatin1String("limit")))
        return limitText;
    if (!error.isEmpty())
        return firstCharacters(error, errorCharacters);
    return noAnswerText;
}

QString decodeStrictly(QByteArrayView bytes)
{
    // Stateless: a sequence cut at the end is an error, not a wait for more bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace AssistantStream

// Example: "a\r" hands on "a" and sets the flag, then "\nb" drops the line feed and leaves "b"
// pending. The view given to `line` is valid only during the call, so a callback that keeps the
// bytes must copy them.
bool AssistantLines::feed(QByteArrayView bytes, const Line& line)
{
    if (m_overflowed)
        return false;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c != '\n' && c != '\r') {
            m_afterCarriageReturn = false;
            continue;
        }
        if (c == '\n' && m_afterCarriageReturn) {
            // The second half of a CR LF pair.
            m_afterCarriageReturn = false;
            start = i + 1;
            continue;
        }
        // Checked before the line is handed on. With a limit of 4, three pending bytes plus "de"
        // make 5, so the line is dropped; exactly 4 would pass.
        if (m_pending.size() + (i - start) > m_limit) {
            m_overflowed = true;
            m_pending.clear();
            return false;
        }
        if (m_pending.isEmpty()) {
            line(bytes.sliced(start, i - start));
        } else {
            m_pending.append(bytes.sliced(start, i - start));
            // Pending is emptied before the callback runs, so the next line starts clean.
            const QByteArray whole = std::exchange(m_pending, {});
            line(whole);
        }
        m_afterCarriageReturn = c == '\r';
        start = i + 1;
    }
    // The unterminated tail counts against the limit too, before it is stored, so pending never
    // holds more than the limit.
    if (m_pending.size() + (bytes.size() - start) > m_limit) {
        m_overflowed = true;
        m_pending.clear();
        return false;
    }
    m_pending.append(bytes.sliced(start));
    return true;
}

bool AssistantLines::finish(const Line& line)
{
    m_afterCarriageReturn = false;
    if (m_overflowed)
        return false;
    if (m_pending.isEmpty())
        return true;
    // Taking the rest out makes a second call hand on nothing and still return true.
    const QByteArray rest = std::exchange(m_pending, {});
    line(rest);
    return true;
}

} // namespace vesk
