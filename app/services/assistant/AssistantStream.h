#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <limits>

namespace vesk {

// The command-line tool's streamed output: one JSON object per line, of which two kinds matter, a
// piece of the answer and the closing result. Pure functions, any thread.
namespace AssistantStream {

struct Event {
    enum class Kind { skip, delta, result };
    Kind kind = Kind::skip;
    // The piece for a delta; the result's text (empty when it has none) for a result.
    QString text;
    // The result reports a failure ("is_error" true).
    bool isError = false;

    bool operator==(const Event&) const = default;
};

// What one line says; anything that is not an object with a text "type" of the two kinds is skipped.
Event parse(QByteArrayView line);

// The user's text for the tool's error text: the sign-in and usage-limit texts, else the error cut to
// 300 user-perceived characters, else the generic one.
QString explain(const QString& error);

// The bytes as UTF-8, or empty when they are not valid UTF-8 to their last byte.
QString decodeStrictly(QByteArrayView bytes);

inline const QString signedOutText = QStringLiteral(
    "Claude Code isn\u2019t signed in. Open a terminal, run claude, and sign in with your Claude account.");
inline const QString limitText =
    QStringLiteral("Your Claude plan\u2019s usage limit is reached for now. Try again later.");
inline const QString noAnswerText = QStringLiteral("Claude Code couldn\u2019t answer.");
inline const QString reportedErrorText = QStringLiteral("Claude Code reported an error.");
inline const QString cannotStartText = QStringLiteral("Claude Code couldn\u2019t start.");
inline const QString readFailedText =
    QStringLiteral("Claude Code couldn\u2019t answer. Open a terminal and run claude once to sign in.");

} // namespace AssistantStream

// Cuts a byte stream into lines: a line feed, a carriage return or the pair ends a line, and a last
// line without an ending still counts once the stream ends. A pair split across two reads ends one
// line, not two. A line longer than the limit is never handed on: the stream is over for good, so a
// line without an ending cannot grow without bound.
class AssistantLines {
public:
    using Line = std::function<void(QByteArrayView)>;

    explicit AssistantLines(qsizetype limit = std::numeric_limits<qsizetype>::max()) : m_limit(limit) {}

    // Hands every line completed by `bytes` to `line`, in order; false once a line went past the limit.
    bool feed(QByteArrayView bytes, const Line& line);
    // The stream ended: hands the unterminated rest, if any; false when a line went past the limit.
    bool finish(const Line& line);
    bool overflowed() const { return m_overflowed; }

private:
    qsizetype m_limit;
    QByteArray m_pending;
    bool m_afterCarriageReturn = false;
    bool m_overflowed = false;
};

} // namespace vesk
