/*
 * Asks the kernel's nl80211 family for one interface's frequency, signal, bitrate and noise. The
 * query first resolves the family name to its numeric id, then sends three requests over the same
 * socket and passes each answer to a reader that picks out the wanted attributes. The readers work
 * on plain datagrams and need no socket. A request that fails leaves its figures absent without
 * stopping the others.
 */
#include "platform/network/linux/Nl80211.h"

#include "platform/network/linux/NetlinkAttributes.h"
#include "platform/network/linux/NetlinkSocket.h"

#include <linux/genetlink.h>
#include <linux/nl80211.h>

namespace platform::network::nl80211 {

namespace {

using netlink::forEachAttribute;
using netlink::scalar;

// Calls visit(attributeType, payload, size) for the top-level attributes of every generic message.
template <typename Visit>
void forEachTopAttribute(const std::vector<QByteArray>& answer, Visit visit)
{
    // The visitor is copied for each message, so whatever it gathers must live in variables it
    // captures by reference.
    for (const QByteArray& datagram : answer) {
        netlink::forEachMessage(datagram.constData(), std::size_t(datagram.size()),
            [&](const nlmsghdr& header, const char* payload, std::size_t size) {
                // These messages carry no generic header, so their payload must not be read as
                // attributes. Returning false ends this datagram; the next one is still read.
                if (header.nlmsg_type == NLMSG_DONE || header.nlmsg_type == NLMSG_ERROR)
                    return false;
                if (size < GENL_HDRLEN)
                    return true;
                forEachAttribute(payload + GENL_HDRLEN, size - GENL_HDRLEN, visit);
                return true;
            });
    }
}

// Builds a request from the netlink header, the generic header and at most one attribute. An
// interface index makes 16 + 4 + (4 + 4) = 28 bytes.
QByteArray genericRequest(std::uint16_t family, std::uint8_t command, std::uint16_t flags, std::uint32_t sequence,
    std::optional<std::pair<std::uint16_t, QByteArray>> attribute)
{
    QByteArray message(int(NLMSG_HDRLEN + GENL_HDRLEN), '\0');
    if (attribute) {
        QByteArray encoded(int(NLA_ALIGN(NLA_HDRLEN + attribute->second.size())), '\0');
        // The attribute's length field leaves out the padding, while the buffer is rounded up to
        // four bytes with zeros: a 5-byte value has length 9 and occupies 12.
        nlattr header{std::uint16_t(NLA_HDRLEN + attribute->second.size()), attribute->first};
        std::memcpy(encoded.data(), &header, sizeof header);
        std::memcpy(encoded.data() + NLA_HDRLEN, attribute->second.constData(), std::size_t(attribute->second.size()));
        message += encoded;
    }
    // The header is filled in last because its length must cover the attribute.
    nlmsghdr header{};
    header.nlmsg_len = std::uint32_t(message.size());
    header.nlmsg_type = family;
    header.nlmsg_flags = std::uint16_t(NLM_F_REQUEST | flags);
    header.nlmsg_seq = sequence;
    std::memcpy(message.data(), &header, sizeof header);
    genlmsghdr generic{command, 1, 0};
    std::memcpy(message.data() + NLMSG_HDRLEN, &generic, sizeof generic);
    return message;
}

// Netlink integers travel in host byte order, so the bytes are copied as they lie in memory.
QByteArray u32(std::uint32_t value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof value);
}

} // namespace

// Generic netlink assigns family ids at run time, so this number is valid for the running kernel
// and can't be a constant.
std::optional<std::uint16_t> familyId(const std::vector<QByteArray>& answer)
{
    std::optional<std::uint16_t> id;
    forEachTopAttribute(answer, [&](unsigned type, const char* payload, std::size_t size) {
        if (type == CTRL_ATTR_FAMILY_ID)
            id = scalar<std::uint16_t>(payload, size);
    });
    return id;
}

std::optional<unsigned> interfaceFrequency(const std::vector<QByteArray>& answer)
{
    std::optional<unsigned> frequency;
    forEachTopAttribute(answer, [&](unsigned type, const char* payload, std::size_t size) {
        if (type == NL80211_ATTR_WIPHY_FREQ)
            frequency = scalar<std::uint32_t>(payload, size);
    });
    return frequency;
}

void readStation(const std::vector<QByteArray>& answer, Radio& radio)
{
    bool seen = false;
    forEachTopAttribute(answer, [&](unsigned type, const char* payload, std::size_t size) {
        // A station interface has one station, the access point; take the first.
        if (type != NL80211_ATTR_STA_INFO || seen)
            return;
        // Set before the nested attributes are read, so a first station without a signal is not
        // completed with figures from a second one.
        seen = true;
        forEachAttribute(payload, size, [&](unsigned info, const char* value, std::size_t valueSize) {
            if (info == NL80211_STA_INFO_SIGNAL) {
                // The signal is one signed byte: 0xC8 reads as -56 dBm. A zero counts as no
                // figure.
                if (auto signal = scalar<std::int8_t>(value, valueSize); signal && *signal != 0)
                    radio.signal = *signal;
            } else if (info == NL80211_STA_INFO_TX_BITRATE) {
                // Gather both forms before choosing, so their order does not matter. The 32-bit
                // form wins because the 16-bit one ends at 6553.5 Mbit/s; a raw value of 8667
                // gives 866.7.
                std::optional<std::uint32_t> wide;
                std::optional<std::uint16_t> narrow;
                forEachAttribute(value, valueSize, [&](unsigned rate, const char* figure, std::size_t figureSize) {
                    if (rate == NL80211_RATE_INFO_BITRATE32)
                        wide = scalar<std::uint32_t>(figure, figureSize);
                    else if (rate == NL80211_RATE_INFO_BITRATE)
                        narrow = scalar<std::uint16_t>(figure, figureSize);
                });
                // Both are in units of 100 kbit/s.
                if (wide && *wide > 0)
                    radio.bitrate = *wide / 10.0;
                else if (narrow && *narrow > 0)
                    radio.bitrate = *narrow / 10.0;
            }
        });
    });
}

// A survey dump has one entry per channel, so the noise is taken from the first entry that is
// marked as in use and has a negative level. With -95 on an unmarked channel and -92 on the marked
// one, the result is -92.
std::optional<int> surveyNoise(const std::vector<QByteArray>& answer)
{
    std::optional<int> noise;
    forEachTopAttribute(answer, [&](unsigned type, const char* payload, std::size_t size) {
        if (type != NL80211_ATTR_SURVEY_INFO || noise)
            return;
        bool inUse = false;
        std::optional<int> figure;
        forEachAttribute(payload, size, [&](unsigned info, const char* value, std::size_t valueSize) {
            if (info == NL80211_SURVEY_INFO_IN_USE)
                inUse = true;
            else if (info == NL80211_SURVEY_INFO_NOISE)
                if (auto level = scalar<std::int8_t>(value, valueSize))
                    figure = *level;
        });
        // Decided after the whole entry is read, since the mark may come before or after the
        // level.
        if (inUse && figure && *figure < 0)
            noise = figure;
    });
    return noise;
}

std::optional<int> channel(unsigned megahertz)
{
    // Channel 14 lies off the 5 MHz grid; the formula below would give 77 / 5 = 15.
    if (megahertz == 2484)
        return 14;
    // 2412 gives 5 / 5 = 1 and 2472 gives 65 / 5 = 13.
    if (megahertz >= 2412 && megahertz <= 2472)
        return int(megahertz - 2407) / 5;
    // This 6 GHz channel lies below the base of 5950, where the unsigned subtraction would wrap.
    if (megahertz == 5935)
        return 2;
    // 5955 gives 1 and 7115 gives 233. Numbers repeat between bands, as 2412 also gives 1, so a
    // channel number alone does not tell the band.
    if (megahertz >= 5955 && megahertz <= 7115)
        return int(megahertz - 5950) / 5;
    // 5180 gives 180 / 5 = 36.
    if (megahertz >= 5000 && megahertz <= 5925)
        return int(megahertz - 5000) / 5;
    return std::nullopt;
}

std::optional<Radio> query(unsigned interfaceIndex)
{
    auto socket = NetlinkSocket::open(NETLINK_GENERIC);
    if (!socket)
        return std::nullopt;
    // The size of 8 takes in the terminating zero, which belongs to a netlink string attribute.
    const QByteArray name("nl80211", 8);
    const auto family = socket->request(genericRequest(GENL_ID_CTRL, CTRL_CMD_GETFAMILY, 0, socket->nextSequence(),
                                            std::pair{std::uint16_t(CTRL_ATTR_FAMILY_NAME), name}),
        false);
    const auto id = family ? familyId(*family) : std::nullopt;
    if (!id)
        return std::nullopt;
    const auto index = std::pair{std::uint16_t(NL80211_ATTR_IFINDEX), u32(interfaceIndex)};
    Radio radio;
    if (auto answer =
            socket->request(genericRequest(*id, NL80211_CMD_GET_INTERFACE, 0, socket->nextSequence(), index), false))
        radio.frequency = interfaceFrequency(*answer);
    if (auto answer = socket->request(
            genericRequest(*id, NL80211_CMD_GET_STATION, NLM_F_DUMP, socket->nextSequence(), index), true))
        readStation(*answer, radio);
    if (auto answer = socket->request(
            genericRequest(*id, NL80211_CMD_GET_SURVEY, NLM_F_DUMP, socket->nextSequence(), index), true))
        radio.noise = surveyNoise(*answer);
    return radio;
}

} // namespace platform::network::nl80211
