#pragma once

#include <QByteArray>

#include <optional>
#include <vector>

namespace platform::network::nl80211 {

// What the radio of one interface reports; each figure absent when the driver gives none.
struct Radio {
    std::optional<int> signal;         // dBm of the station the interface is associated with
    std::optional<int> noise;          // dBm on the channel in use
    std::optional<double> bitrate;     // transmit rate, Mbit/s
    std::optional<unsigned> frequency; // MHz
};

// Readers of the generic-netlink answers; each takes every datagram of one answer.
std::optional<std::uint16_t> familyId(const std::vector<QByteArray>& answer);
std::optional<unsigned> interfaceFrequency(const std::vector<QByteArray>& answer);
void readStation(const std::vector<QByteArray>& answer, Radio& radio);
std::optional<int> surveyNoise(const std::vector<QByteArray>& answer);

// The channel number of a frequency in the 2.4, 5 and 6 GHz bands; absent outside them.
std::optional<int> channel(unsigned megahertz);

// Asks the running kernel about an interface; absent when nl80211 is not there.
std::optional<Radio> query(unsigned interfaceIndex);

} // namespace platform::network::nl80211
