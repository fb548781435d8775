#pragma once

#include <QByteArray>

namespace platform::ipc {

// Messages cross the socket as a 4-byte big-endian length followed by that many bytes of JSON.
// No message of ours comes near this; anything larger is refused before it is read.
inline constexpr qsizetype maxMessageSize = 64 * 1024;

QByteArray frame(const QByteArray& body);

// Collects the bytes of exactly one framed message.
class FrameReader {
public:
    enum class State { incomplete, complete, oversize, trailing };

    explicit FrameReader(qsizetype maxSize = maxMessageSize) : m_maxSize(maxSize) {}

    // Takes the next bytes read. Once oversize or trailing (bytes after the message), stays so.
    State feed(const QByteArray& bytes);
    State state() const { return m_state; }
    // The message body once complete.
    const QByteArray& body() const { return m_body; }

private:
    qsizetype m_maxSize;
    QByteArray m_header;
    QByteArray m_body;
    qint64 m_length = -1;
    State m_state = State::incomplete;
};

} // namespace platform::ipc
