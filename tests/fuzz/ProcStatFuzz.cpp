// Any /proc stat, statm or cgroup text: read without a crash, a scope's id a desktop-file name.
#include "app/tools/load/AppLoadReader.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    vesk::AppLoadReader::parseStat(bytes);
    vesk::AppLoadReader::parseStatm(bytes);
    if (const auto app = vesk::AppLoadReader::parseCgroup(bytes)) {
        if (!app->endsWith(QStringLiteral(".desktop")) || app->size() <= 8 || app->contains(QLatin1Char('/')))
            std::abort();
    }
    return 0;
}
