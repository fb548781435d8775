/*
 * Owns a netlink descriptor, sends requests to the kernel and reads its datagrams back. A blocking
 * socket suits request, which sends and then collects datagrams until the answer ends; a
 * non-blocking one suits a caller that reads from an event loop. Answers are matched by sequence
 * number, so each request on a socket needs a new one from nextSequence.
 */
#include "platform/network/linux/NetlinkSocket.h"

#include "platform/network/linux/NetlinkAttributes.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace platform::network {

std::optional<NetlinkSocket> NetlinkSocket::open(int protocol, std::uint32_t groups, bool nonBlocking)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), protocol);
    if (fd < 0)
        return std::nullopt;
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = groups;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return std::nullopt;
    }
    // The one-second limit applies to each receive, so an answer of several datagrams may take
    // longer in all. A non-blocking socket returns at once and needs no limit.
    if (!nonBlocking) {
        timeval timeout{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
    return NetlinkSocket(fd);
}

// The source is left with -1, which its destructor skips, so the descriptor is closed once.
NetlinkSocket::NetlinkSocket(NetlinkSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_sequence(other.m_sequence)
{}

NetlinkSocket& NetlinkSocket::operator=(NetlinkSocket&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_sequence = other.m_sequence;
    }
    return *this;
}

NetlinkSocket::~NetlinkSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool NetlinkSocket::send(const QByteArray& message)
{
    // The port id stays zero, which addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t sent = ::sendto(
        m_fd, message.constData(), std::size_t(message.size()), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
    return sent == message.size();
}

std::optional<QByteArray> NetlinkSocket::receive()
{
    QByteArray buffer(64 * 1024, Qt::Uninitialized);
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    ssize_t received;
    do {
        received = ::recvfrom(
            m_fd, buffer.data(), std::size_t(buffer.size()), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    } while (received < 0 && errno == EINTR);
    // Only the kernel (port 0) speaks on these sockets; anything else is dropped.
    if (received <= 0 || from.nl_pid != 0)
        return std::nullopt;
    buffer.resize(int(received));
    return buffer;
}

std::optional<std::vector<QByteArray>> NetlinkSocket::request(const QByteArray& message, bool dump)
{
    if (!send(message))
        return std::nullopt;
    // The message must begin with a full nlmsghdr. Its sequence number tells the answers to this
    // request from late ones to an earlier request that timed out.
    nlmsghdr sent;
    std::memcpy(&sent, message.constData(), sizeof sent);
    std::vector<QByteArray> answers;
    // The bound ends the wait when datagrams keep coming but none finishes this request: after 256
    // of them the result is absent.
    for (int rounds = 0; rounds < 256; ++rounds) {
        const auto datagram = receive();
        if (!datagram)
            return std::nullopt;
        bool finished = false;
        bool failed = false;
        netlink::forEachMessage(datagram->constData(), std::size_t(datagram->size()),
            [&](const nlmsghdr& header, const char* payload, std::size_t size) {
                if (header.nlmsg_seq != sent.nlmsg_seq)
                    return true;
                if (header.nlmsg_type == NLMSG_DONE) {
                    finished = true;
                } else if (header.nlmsg_type == NLMSG_ERROR) {
                    // An error message with code 0 is an acknowledgement and ends the request with
                    // success; a nonzero code or a truncated message fails it.
                    const auto error = netlink::scalar<nlmsgerr>(payload, size);
                    failed = !error || error->error != 0;
                    finished = true;
                } else if (!dump) {
                    finished = true;
                }
                return !finished;
            });
        // Whole datagrams are kept, so readers also meet the closing message and messages of other
        // sequences.
        answers.push_back(*datagram);
        if (failed)
            return std::nullopt;
        if (finished)
            return answers;
    }
    return std::nullopt;
}

QByteArray routeDumpRequest(std::uint16_t type, std::uint32_t sequence)
{
    // The body depends on the type: ifinfomsg takes 16 bytes and rtmsg 12, so with the 16-byte
    // header a link request has 32 bytes and a route request 28.
    const std::size_t body = type == RTM_GETLINK ? sizeof(ifinfomsg) : sizeof(rtmsg);
    QByteArray message(int(NLMSG_LENGTH(body)), '\0');
    auto* header = reinterpret_cast<nlmsghdr*>(message.data());
    header->nlmsg_len = std::uint32_t(message.size());
    header->nlmsg_type = type;
    header->nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    header->nlmsg_seq = sequence;
    // A zero family asks for every family.
    return message;
}

} // namespace platform::network
