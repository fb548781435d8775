// What the kernel hands the Linux backends, damaged at will: netlink answers, mount tables,
// processor statistics and the wireless table. Nothing may crash or read out of bounds.
#include "platform/network/linux/Nl80211.h"
#include "platform/network/linux/RouteTable.h"
#include "platform/network/linux/SysfsNet.h"
#include "platform/performance/linux/LinuxPerformance.h"
#include "platform/volumes/linux/MountTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    platform::network::RouteTable table;
    table.feed(bytes);
    table.path([](const platform::network::LinkInfo&) { return platform::network::InterfaceType::other; });

    const std::vector<QByteArray> answer{bytes};
    platform::network::nl80211::Radio radio;
    platform::network::nl80211::readStation(answer, radio);
    platform::network::nl80211::surveyNoise(answer);
    platform::network::nl80211::interfaceFrequency(answer);
    platform::network::nl80211::familyId(answer);

    const auto mounts = platform::volumes::MountTable::parse(bytes);
    platform::volumes::MountTable::visible(mounts);
    platform::volumes::MountTable::covering(mounts, QStringLiteral("/home/user"));

    platform::performance::LinuxPerformance::parseProcStat(bytes);
    platform::network::SysfsNet::parseWirelessLine(bytes, QStringLiteral("wlan0"));
    return 0;
}
