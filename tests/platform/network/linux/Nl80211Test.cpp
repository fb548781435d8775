/*
 * Builds netlink messages byte by byte and feeds them to the nl80211 readers, so no Wi-Fi hardware
 * is needed. The helpers nest: a value becomes a payload, a payload an attribute, and attributes a
 * message, which the tests join into datagrams. Besides normal station, survey, interface and
 * family answers, the tests cover truncated and oversized input, where the readers must leave
 * their result empty.
 */
#include "platform/network/linux/Nl80211.h"

#include <linux/genetlink.h>
#include <linux/netlink.h>
#include <linux/nl80211.h>

#include <gtest/gtest.h>

#include <cstring>

namespace nl80211 = platform::network::nl80211;

namespace {

// Attribute and message builders with the kernel's layout (4-byte alignment).
QByteArray attribute(std::uint16_t type, const QByteArray& payload)
{
    QByteArray out(int(NLA_HDRLEN), '\0');
    // The length counts header and payload but not the padding: a one-byte value gives 4 + 1 = 5,
    // while the attribute takes up 8 bytes.
    nlattr header{std::uint16_t(NLA_HDRLEN + payload.size()), type};
    std::memcpy(out.data(), &header, sizeof header);
    out += payload;
    out.append(QByteArray(int(NLA_ALIGN(out.size()) - out.size()), '\0'));
    return out;
}

// Copies the raw bytes in host order, which is what netlink uses for these integers.
template <typename T>
QByteArray value(T v)
{
    return QByteArray(reinterpret_cast<const char*>(&v), sizeof v);
}

QByteArray message(std::uint16_t type, std::uint8_t command, const QByteArray& attributes)
{
    QByteArray out(int(NLMSG_HDRLEN + GENL_HDRLEN), '\0');
    out += attributes;
    // Filled in last, because the total length is known only once the attributes are in.
    nlmsghdr header{std::uint32_t(out.size()), type, NLM_F_MULTI, 7, 0};
    std::memcpy(out.data(), &header, sizeof header);
    genlmsghdr generic{command, 1, 0};
    std::memcpy(out.data() + NLMSG_HDRLEN, &generic, sizeof generic);
    return out;
}

// The message that ends a multi-part dump, with four zero bytes of status after the header: 20
// bytes in all.
QByteArray done()
{
    QByteArray out(int(NLMSG_LENGTH(4)), '\0');
    nlmsghdr header{std::uint32_t(out.size()), NLMSG_DONE, NLM_F_MULTI, 7, 0};
    std::memcpy(out.data(), &header, sizeof header);
    return out;
}

// The kernel hands out this id at run time, so no system header defines it; the last test reads
// the same number from a controller answer.
constexpr std::uint16_t family = 0x1c;

} // namespace

TEST(Nl80211, ReadsTheAssociatedStationsSignalAndRate)
{
    // Both attributes count in units of 100 kbit/s, so 8667 reads as 866.7 Mbit/s.
    const QByteArray rate = attribute(NL80211_RATE_INFO_BITRATE32, value<std::uint32_t>(8667))
        + attribute(NL80211_RATE_INFO_BITRATE, value<std::uint16_t>(8667));
    const QByteArray info =
        attribute(NL80211_STA_INFO_SIGNAL, value<std::int8_t>(-58)) + attribute(NL80211_STA_INFO_TX_BITRATE, rate);
    const QByteArray station = message(family, NL80211_CMD_NEW_STATION,
        attribute(NL80211_ATTR_IFINDEX, value<std::uint32_t>(3)) + attribute(NL80211_ATTR_STA_INFO, info));
    nl80211::Radio radio;
    nl80211::readStation({station + done()}, radio);
    EXPECT_EQ(radio.signal, -58);
    ASSERT_TRUE(radio.bitrate.has_value());
    EXPECT_DOUBLE_EQ(*radio.bitrate, 866.7);

    // Old drivers give only the 16-bit rate; a zero signal is no figure.
    const QByteArray narrow = attribute(NL80211_STA_INFO_SIGNAL, value<std::int8_t>(0))
        + attribute(NL80211_STA_INFO_TX_BITRATE, attribute(NL80211_RATE_INFO_BITRATE, value<std::uint16_t>(540)));
    nl80211::Radio old;
    nl80211::readStation({message(family, NL80211_CMD_NEW_STATION, attribute(NL80211_ATTR_STA_INFO, narrow))}, old);
    EXPECT_FALSE(old.signal.has_value());
    EXPECT_DOUBLE_EQ(old.bitrate.value_or(0), 54.0);
}

TEST(Nl80211, NoiseComesFromTheSurveyOfTheChannelInUse)
{
    auto survey = [](std::uint32_t frequency, std::int8_t noise, bool inUse) {
        QByteArray info = attribute(NL80211_SURVEY_INFO_FREQUENCY, value(frequency))
            + attribute(NL80211_SURVEY_INFO_NOISE, value(noise));
        // A flag without payload: its presence alone marks the channel.
        if (inUse)
            info += attribute(NL80211_SURVEY_INFO_IN_USE, {});
        return message(family, NL80211_CMD_NEW_SURVEY_RESULTS, attribute(NL80211_ATTR_SURVEY_INFO, info));
    };
    // Both surveys share one datagram, so the reader has to walk past the first, idle one to reach
    // -92.
    EXPECT_EQ(nl80211::surveyNoise({survey(5180, -95, false) + survey(5500, -92, true), done()}), -92);
    EXPECT_FALSE(nl80211::surveyNoise({survey(5180, -95, false)}).has_value());
}

TEST(Nl80211, InterfaceFrequencyAndChannels)
{
    // The length of 10 takes in the zero byte that ends the 9-character name.
    const QByteArray interface = message(family, NL80211_CMD_NEW_INTERFACE,
        attribute(NL80211_ATTR_IFNAME, QByteArray("wlp0s20f3", 10))
            + attribute(NL80211_ATTR_WIPHY_FREQ, value<std::uint32_t>(5500)));
    EXPECT_EQ(nl80211::interfaceFrequency({interface}), 5500u);
    // Channel numbers start again in the 6 GHz band: 5955 gives (5955 - 5950) / 5 = 1, just as
    // 2412 gives (2412 - 2407) / 5 = 1. The frequencies 2484 and 5935 do not fit these formulas
    // and need cases of their own.
    const struct {
        unsigned megahertz;
        std::optional<int> channel;
    } cases[] = {{2412, 1}, {2437, 6}, {2472, 13}, {2484, 14}, {5180, 36}, {5500, 100}, {5825, 165}, {5955, 1},
        {6415, 93}, {5935, 2}, {900, std::nullopt}, {60480, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(nl80211::channel(c.megahertz), c.channel) << c.megahertz;
}

TEST(Nl80211, DamagedAnswersGiveNothing)
{
    const QByteArray station = message(family, NL80211_CMD_NEW_STATION,
        attribute(NL80211_ATTR_STA_INFO, attribute(NL80211_STA_INFO_SIGNAL, value<std::int8_t>(-60))));
    // The whole message is 32 bytes with the signal at offset 28, so cuts of 29 to 31 bytes still
    // hold the figure. They fall short of the length in the message header, though, and must give
    // nothing.
    for (int cut = 0; cut < station.size(); ++cut) {
        nl80211::Radio radio;
        nl80211::readStation({station.left(cut)}, radio);
        EXPECT_FALSE(radio.signal.has_value()) << cut;
    }
    // An attribute claiming more than the message holds.
    QByteArray oversized =
        message(family, NL80211_CMD_NEW_INTERFACE, attribute(NL80211_ATTR_WIPHY_FREQ, value<std::uint32_t>(2412)));
    // Overwrites the only attribute's header, which then claims 200 bytes in a message of 28.
    nlattr header{200, NL80211_ATTR_WIPHY_FREQ};
    std::memcpy(oversized.data() + NLMSG_HDRLEN + GENL_HDRLEN, &header, sizeof header);
    EXPECT_FALSE(nl80211::interfaceFrequency({oversized}).has_value());
    EXPECT_FALSE(nl80211::familyId({}).has_value());
    const QByteArray family =
        message(GENL_ID_CTRL, CTRL_CMD_NEWFAMILY, attribute(CTRL_ATTR_FAMILY_ID, value<std::uint16_t>(0x1c)));
    EXPECT_EQ(nl80211::familyId({family}), 0x1c);
}
