/*
 * Builds the list of widgets, pairing each description with two factories: one makes the provider
 * that supplies its entries, the other the face that draws them. body() sets the order and fills
 * in the special widgets itself, while instrument() composes the others from their module. No
 * provider or face is made here; that happens when a factory is called with the sources it needs.
 */
#include "widget/Tallowmere.h"

#include "app/shell/readings/MusicWidgetKinds.h"
#include "widget/AlbumSleeveWidgetFace.h"
#include "widget/ClockFace.h"
#include "widget/CleanupWidgetFace.h"
#include "widget/ClockProvider.h"
#include "widget/CompanionFace.h"
#include "widget/InstrumentFace.h"
#include "widget/InstrumentProvider.h"
#include "widget/MusicWidgetFace.h"
#include "widget/OverviewFace.h"
#include "widget/OverviewOptions.h"
#include "widget/OverviewProvider.h"
#include "widget/WidgetSources.h"

namespace vesk {

using platform::widgets::WidgetDescription;
using platform::widgets::WidgetFamily;

namespace {

// Initialised at load time, so body() must not be called from a static initialiser in another
// source file, where this could still be empty.
const std::vector<WidgetFamily> systemFamilies{WidgetFamily::small, WidgetFamily::medium, WidgetFamily::large};

// Both factories start empty, and offered() stays false until the caller has set the two of them.
Tallowmere::Widget declared(QString kind, QString name, QString description, bool margins = true)
{
    return {WidgetDescription{
                std::move(kind), std::move(name), std::move(description), systemFamilies, margins, std::nullopt},
        {}, {}};
}

Tallowmere::Widget instrument(Module module)
{
    Tallowmere::Widget widget =
        declared(Tallowmere::kind(module), Tallowmere::displayName(module), Tallowmere::description(module));
    // The module is captured by value because the factory is called long after this function has
    // returned.
    widget.provider = [module](
                          WidgetSources& sources) { return std::make_unique<InstrumentProvider>(module, sources); };
    // The provider is the same type for every instrument; only the face varies. The music face is
    // the one here that takes the face sources, and modules without a case of their own get the
    // general instrument face.
    switch (module) {
    case Module::music:
        widget.content = [](const FaceSources& faces) { return std::make_unique<MusicWidgetFace>(faces); };
        break;
    case Module::calendar:
        widget.content = [module](const FaceSources&) { return std::make_unique<CompanionFace>(module); };
        break;
    case Module::cleanup:
        widget.content = [](const FaceSources&) { return std::make_unique<CleanupWidgetFace>(); };
        break;
    default:
        widget.content = [module](const FaceSources&) { return std::make_unique<InstrumentFace>(module); };
    }
    return widget;
}

} // namespace

QString Tallowmere::kind(Module module)
{
    // Widgets are looked up by this string, so a change to a module's raw text changes the kind
    // its widget answers to.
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
        // The title is lowered because it falls inside the sentence: a title of “Network” reads
        // “current network reading”.
        return QStringLiteral("See your computer’s current ") + title(module).toLower() + QStringLiteral(" reading.");
    }
}

std::vector<Tallowmere::Widget> Tallowmere::body()
{
    std::vector<Widget> widgets;
    Widget overview = declared(QStringLiteral("vesk.overview"), QStringLiteral("Tallowmere Overview"),
        QStringLiteral("Choose the instruments shown in this snapshot."));
    // The only widget in this list given a configuration. OverviewProvider reads the choices back
    // through OverviewOptions::from(), which uses the same names.
    overview.description.configuration = OverviewOptions::description();
    overview.provider = [](WidgetSources& sources) { return std::make_unique<OverviewProvider>(sources); };
    overview.content = [](const FaceSources&) { return std::make_unique<OverviewFace>(); };
    widgets.push_back(std::move(overview));
    // The instruments are added in two runs so that the album sleeve falls between them: the
    // overview is first, these are second to sixth, the sleeve is seventh, the next run is eighth
    // to twelfth and the clock is last.
    for (Module module : {Module::audio, Module::power, Module::network, Module::storage, Module::music})
        widgets.push_back(instrument(module));
    // Its kind can't come from kind(Module::music), which the music widget already uses. Lookup
    // returns the first match and providers are stored by kind, so a duplicate would never be
    // reached.
    Widget sleeve = declared(MusicWidgetKinds::sleeve, QStringLiteral("Tallowmere Album Sleeve"),
        QStringLiteral("Fill the widget with your album cover, playback controls and song progress."), false);
    // The same provider type and module as the music widget, but a separate instance, so the two
    // differ in their faces and not in how their entries are made.
    sleeve.provider = [](WidgetSources& sources) {
        return std::make_unique<InstrumentProvider>(Module::music, sources);
    };
    sleeve.content = [](const FaceSources& faces) { return std::make_unique<AlbumSleeveWidgetFace>(faces); };
    widgets.push_back(std::move(sleeve));
    for (Module module : {Module::calendar, Module::cpu, Module::gpu, Module::cleanup, Module::weather})
        widgets.push_back(instrument(module));

    Widget clock = declared(QStringLiteral("vesk.clock"), QStringLiteral("Tallowmere Clock"),
        QStringLiteral("A minimal analog clock with your local time."));
    // Takes the clock alone, so a clock widget has no way to ask for any of the machine's readers.
    clock.provider = [](WidgetSources& sources) { return std::make_unique<ClockProvider>(sources.clock); };
    clock.content = [](const FaceSources&) { return std::make_unique<ClockFace>(); };
    widgets.push_back(std::move(clock));
    return widgets;
}

} // namespace vesk
