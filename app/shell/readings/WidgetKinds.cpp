/*
 * Holds the table of widget kinds and answers which of them a given reloader must reload. The
 * table is the one source for both all() and reloadedBy(), so a new kind or a changed reloader is
 * entered there and the lookup follows.
 */
#include "app/shell/readings/WidgetKinds.h"

#include "app/shell/readings/MusicWidgetKinds.h"

#include <algorithm>

namespace vesk::WidgetKinds {

QString of(Module module)
{
    return QStringLiteral("vesk.") + rawText(module);
}

const std::vector<Entry>& all()
{
    using enum Reloader;
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers. An empty reloader list means reloadedBy() never returns that kind, as with network
    // and clock.
    static const std::vector<Entry> kinds{
        {of(Module::overview), QStringLiteral("overview"), {soundIntent, powerWatcher, modelSoundChange}},
        {of(Module::audio), QStringLiteral("sound"), {soundIntent, modelSoundChange}},
        {of(Module::power), QStringLiteral("power"), {powerWatcher}},
        {of(Module::network), QStringLiteral("network"), {}},
        {of(Module::storage), QStringLiteral("storage"), {}},
        {MusicWidgetKinds::music, QStringLiteral("music"), {musicWidgetKinds, soundIntent, modelSoundChange}},
        {MusicWidgetKinds::sleeve, QStringLiteral("album sleeve"), {musicWidgetKinds, soundIntent, modelSoundChange}},
        {of(Module::calendar), QStringLiteral("calendar"), {}},
        {of(Module::cpu), QStringLiteral("cpu"), {refreshIntent}},
        {of(Module::gpu), QStringLiteral("gpu"), {refreshIntent}},
        {of(Module::cleanup), QStringLiteral("cache cleanup"), {cacheCleanup}},
        {of(Module::weather), QStringLiteral("weather"), {weatherService}},
        {clock, QStringLiteral("clock"), {}},
    };
    return kinds;
}

std::vector<QString> reloadedBy(Reloader reloader)
{
    std::vector<QString> kinds;
    // For soundIntent this gives overview, audio, music and sleeve, in table order; for
    // cacheCleanup just the cleanup kind.
    for (const Entry& entry : all())
        if (std::ranges::find(entry.reloadedBy, reloader) != entry.reloadedBy.end())
            kinds.push_back(entry.kind);
    return kinds;
}

} // namespace vesk::WidgetKinds
