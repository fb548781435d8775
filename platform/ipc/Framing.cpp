/*
 * Writes length-prefixed messages and reads them back piece by piece. The reader fills the header,
 * then the body, over as many feeds as the bytes take, and its state tells the caller when to
 * stop.
 */
#include "platform/ipc/Framing.h"

#include <QtEndian>

namespace platform::ipc {

QByteArray frame(const QByteArray& body)
{
    QByteArray out(4, Qt::Uninitialized);
    // A 300-byte body gets the header 00 00 01 2C.
    qToBigEndian(static_cast<quint32>(body.size()), out.data());
    return out + body;
}

FrameReader::State FrameReader::feed(const QByteArray& bytes)
{
    qsizetype used = 0;
    while (used < bytes.size()) {
        switch (m_state) {
        case State::oversize:
        case State::trailing:
            return m_state;
        case State::complete:
            // Reached only when bytes are left over; an empty feed leaves the state complete.
            return m_state = State::trailing;
        case State::incomplete:
            break;
        }
        if (m_length < 0) {
            const qsizetype take = std::min<qsizetype>(4 - m_header.size(), bytes.size() - used);
            m_header.append(bytes.constData() + used, take);
            used += take;
            if (m_header.size() < 4)
                break;
            m_length = qFromBigEndian<quint32>(m_header.constData());
            if (m_length > m_maxSize)
                return m_state = State::oversize;
        }
        // A length of 0 takes nothing and completes at once.
        const qsizetype take = std::min<qsizetype>(m_length - m_body.size(), bytes.size() - used);
        m_body.append(bytes.constData() + used, take);
        used += take;
        if (m_body.size() == m_length)
            m_state = State::complete;
    }
    return m_state;
}

} // namespace platform::ipc
