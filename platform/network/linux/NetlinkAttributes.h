#pragma once

#include <QString>

#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace platform::network::netlink {

// Calls visit(type, payload, size) for the attributes in [data, data + length), in order; stops at
// the first one whose length is impossible. Route attributes and generic ones share this layout.
template <typename Visit>
void forEachAttribute(const char* data, std::size_t length, Visit visit)
{
    std::size_t offset = 0;
    while (offset + sizeof(nlattr) <= length) {
        nlattr attribute;
        std::memcpy(&attribute, data + offset, sizeof attribute);
        if (attribute.nla_len < sizeof(nlattr) || offset + attribute.nla_len > length)
            return;
        visit(unsigned(attribute.nla_type & NLA_TYPE_MASK), data + offset + NLA_HDRLEN,
            std::size_t(attribute.nla_len - NLA_HDRLEN));
        offset += NLA_ALIGN(attribute.nla_len);
    }
}

template <typename T>
std::optional<T> scalar(const char* payload, std::size_t length)
{
    if (length < sizeof(T))
        return std::nullopt;
    T value;
    std::memcpy(&value, payload, sizeof value);
    return value;
}

inline QString text(const char* payload, std::size_t length)
{
    return QString::fromUtf8(payload, int(strnlen(payload, length)));
}

// Calls visit(header, payload, payloadLength) for every whole message of one receive, in order;
// stops at a truncated or impossible one. Each payload is copied so it is aligned.
template <typename Visit>
void forEachMessage(const char* data, std::size_t length, Visit visit)
{
    std::size_t offset = 0;
    while (offset + sizeof(nlmsghdr) <= length) {
        nlmsghdr header;
        std::memcpy(&header, data + offset, sizeof header);
        if (header.nlmsg_len < sizeof(nlmsghdr) || offset + header.nlmsg_len > length)
            return;
        const std::size_t size = header.nlmsg_len - NLMSG_HDRLEN;
        std::vector<std::uint64_t> payload(size / 8 + 1);
        std::memcpy(payload.data(), data + offset + NLMSG_HDRLEN, size);
        if (!visit(header, reinterpret_cast<const char*>(payload.data()), size))
            return;
        offset += NLMSG_ALIGN(header.nlmsg_len);
    }
}

} // namespace platform::network::netlink
