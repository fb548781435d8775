#pragma once

#include <QByteArray>

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::network {

// A netlink socket of the running kernel. Requests wait at most a second for their answer.
class NetlinkSocket {
public:
    // Absent when the kernel refuses the socket (no such protocol, no permission).
    static std::optional<NetlinkSocket> open(int protocol, std::uint32_t groups = 0, bool nonBlocking = false);
    NetlinkSocket(NetlinkSocket&& other) noexcept;
    NetlinkSocket& operator=(NetlinkSocket&& other) noexcept;
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;
    ~NetlinkSocket();

    int descriptor() const { return m_fd; }
    bool send(const QByteArray& message);
    // One datagram; absent when none is waiting or the read failed.
    std::optional<QByteArray> receive();
    // Sends a request and gathers every answer until its end (a dump's done message, an
    // acknowledgement, or the one answer of a plain request); absent on failure or time-out.
    std::optional<std::vector<QByteArray>> request(const QByteArray& message, bool dump);

    std::uint32_t nextSequence() { return ++m_sequence; }

private:
    explicit NetlinkSocket(int fd) : m_fd(fd) {}
    int m_fd = -1;
    std::uint32_t m_sequence = 0;
};

// A dump request of rtnetlink: links (RTM_GETLINK) or routes of every family (RTM_GETROUTE).
QByteArray routeDumpRequest(std::uint16_t type, std::uint32_t sequence);

} // namespace platform::network
