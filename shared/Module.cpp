/*
 * Maps each module to its titles, icon name and link, and reads a link back into a module. Titles
 * without a special wording and both link directions rest on the module's raw name, so the link
 * that is written is one the reader accepts. Nothing here keeps state.
 */
#include "shared/Module.h"

#include <QStringList>

#include <algorithm>

namespace vesk {

QString title(Module module)
{
    switch (module) {
    case Module::cpu:
        return QStringLiteral("CPU");
    case Module::gpu:
        return QStringLiteral("GPU");
    case Module::assistant:
        return QStringLiteral("Ask Claude");
    case Module::days:
        return QStringLiteral("Days Left");
    // The raw name with its first letter raised, so audio becomes Audio. A new module lands here
    // unless it gets its own case.
    default: {
        const QString raw = rawText(module);
        return raw.left(1).toUpper() + raw.mid(1);
    }
    }
}

QString panelTitle(Module module)
{
    return module == Module::audio ? QStringLiteral("Sound") : title(module);
}

QString icon(Module module)
{
    // There is no default, so a compiler that warns about unhandled enumeration values can point
    // out a module without an icon.
    switch (module) {
    case Module::overview:
        return QStringLiteral("square.grid.2x2");
    case Module::audio:
        return QStringLiteral("speaker.wave.2");
    case Module::power:
        return QStringLiteral("battery.75percent");
    case Module::network:
        return QStringLiteral("wifi");
    case Module::storage:
        return QStringLiteral("internaldrive");
    case Module::music:
        return QStringLiteral("music.note");
    case Module::calendar:
        return QStringLiteral("calendar");
    case Module::cpu:
        return QStringLiteral("cpu");
    case Module::gpu:
        return QStringLiteral("square.3.layers.3d");
    case Module::cleanup:
        return QStringLiteral("trash");
    case Module::reminders:
        return QStringLiteral("checklist");
    case Module::weather:
        return QStringLiteral("cloud.sun");
    case Module::timer:
        return QStringLiteral("timer");
    case Module::assistant:
        return QStringLiteral("sparkles");
    case Module::month:
        return QStringLiteral("calendar.badge.clock");
    case Module::days:
        return QStringLiteral("circle.grid.3x3.fill");
    }
    return {};
}

QUrl link(Module module)
{
    // The raw name is part of the address, so renaming a module's raw value stops links made
    // earlier from opening it.
    return QUrl(QStringLiteral("telvar-vesk://open/") + rawText(module));
}

namespace modules {

bool isPanelModule(Module module)
{
    return std::ranges::find(panelModules, module) != panelModules.end();
}

std::optional<Module> fromLink(const QUrl& link)
{
    // Only scheme, host and path decide; a query or fragment is ignored.
    if (link.scheme() != u"telvar-vesk" || link.host() != u"open")
        return std::nullopt;
    // Counted as the platform counts path components: the leading "/" is one, empty items (a trailing
    // slash) are none, so exactly one item may follow the slash.
    const QString path = link.path(QUrl::FullyDecoded);
    if (!path.startsWith(u'/'))
        return std::nullopt;
    // Both /cpu and /cpu/ give one item, while a bare / gives none and /cpu/gpu gives two, and
    // these last are refused.
    const QStringList items = path.split(u'/', Qt::SkipEmptyParts);
    if (items.size() != 1)
        return std::nullopt;
    // The match is exact, including case: cpu is found, CPU is absent.
    return fromRawText<Module>(items.front());
}

} // namespace modules

} // namespace vesk
