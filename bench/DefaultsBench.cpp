// One setting written through the store: the whole file encoded and replaced atomically, as every
// setter on the main thread does, in a store of eighty keys of every type.
#include "platform/defaults/Defaults.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using platform::defaults::Defaults;

void DefaultsSetOneOfEighty(benchmark::State& state)
{
    QTemporaryDir folder;
    const auto store = Defaults::isolated(folder.path());
    for (int i = 0; i < 16; ++i) {
        const QString key = QStringLiteral("vesk-setting-%1").arg(i);
        store->setBoolean(key + QStringLiteral("-flag"), i % 2 == 0);
        store->setInteger(key + QStringLiteral("-count"), i * 1000);
        store->setReal(key + QStringLiteral("-scale"), i / 7.0);
        store->setText(key + QStringLiteral("-name"), QStringLiteral("value of setting %1").arg(i));
        store->setTextList(key + QStringLiteral("-list"),
            {QStringLiteral("audio"), QStringLiteral("power"), QStringLiteral("network")});
    }
    qint64 n = 0;
    for (auto _ : state)
        store->setInteger(QStringLiteral("vesk-setting-0-count"), ++n);
}
BENCHMARK(DefaultsSetOneOfEighty)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

} // namespace
