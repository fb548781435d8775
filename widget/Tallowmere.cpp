#include "widget/Tallowmere.h"

#include "app/shell/readings/MusicWidgetKinds.h"
#include "widget/ClockFace.h"
#include "widget/ClockProvider.h"

namespace vesk {

using platform::widgets::WidgetDescription;
using platform::widgets::WidgetFamily;

namespace {

const std::vector<WidgetFamily> systemFamilies{WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large};

Tallowmere::Widget declared(QString kind, QString name, QString description, bool margins = true)
{
    return {WidgetDescription{
                std::move(kind), std::move(name), std::move(description), systemFamilies, margins, std::nullopt},
        {}, {}};
}

Tallowmere::Widget instrument(Module module)
{
    return declared(Tallowmere::kind(module), Tallowmere::displayName(module), Tallowmere::description(module));
}

} // namespace

QString Tallowmere::kind(Module module)
{
    return QStringLiteral("vesk.") + rawText(module);
}

QString Tallowmere::displayName(Module module)
{
    return QStringLiteral("Tallowmere ") + title(module);
}

QString Tallowmere::description(Module module)
{
    switch (module) {
    case Module::audio:
        return QStringLiteral("Adjust your computer’s output volume and mute.");
    case Module::music:
        return QStringLiteral("Control music playback right from the desktop.");
    case Module::cpu:
    case Module::gpu:
        return QStringLiteral("See the latest usage reading and request a fresh sample.");
    case Module::cleanup:
        return QStringLiteral("Scan your chosen browser or app cache, then review before cleaning.");
    case Module::weather:
        return QStringLiteral("The weather for the city you chose in Tallowmere.");
    default:
        return QStringLiteral("See your computer’s current ") + title(module).toLower() + QStringLiteral(" reading.");
    }
}

std::vector<Tallowmere::Widget> Tallowmere::body()
{
    std::vector<Widget> widgets;
    widgets.push_back(declared(QStringLiteral("vesk.overview"), QStringLiteral("Tallowmere Overview"),
        QStringLiteral("Choose the instruments shown in this snapshot.")));
    for (Module module : {Module::audio, Module::power, Module::network, Module::storage, Module::music})
        widgets.push_back(instrument(module));
    widgets.push_back(declared(MusicWidgetKinds::sleeve, QStringLiteral("Tallowmere Album Sleeve"),
        QStringLiteral("Fill the widget with your album cover, playback controls and song progress."), false));
    for (Module module : {Module::calendar, Module::cpu, Module::gpu, Module::cleanup, Module::weather})
        widgets.push_back(instrument(module));

    Widget clock = declared(QStringLiteral("vesk.clock"), QStringLiteral("Tallowmere Clock"),
        QStringLiteral("A minimal analog clock with your local time."));
    clock.provider = [](platform::clock::Clock& time) { return std::make_unique<ClockProvider>(time); };
    clock.content = [] { return std::make_unique<ClockFace>(); };
    widgets.push_back(std::move(clock));
    return widgets;
}

} // namespace vesk
