#include "widget/TallowmereWidget.h"

#include "platform/audio/ModuleAudioObjects.h"
#include "app/shell/readings/AudioHardware.h"
#include "app/shell/readings/MusicPlayerName.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/intents/WidgetIntents.h"
#include "platform/bundle/Bundle.h"
#include "platform/clock/SystemClock.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/executor/ThreadPoolExecutor.h"
#include "platform/network/Network.h"
#include "platform/performance/Performance.h"
#include "platform/players/Players.h"
#include "platform/power/Power.h"
#include "platform/volumes/Volumes.h"
#include "platform/windows/Windows.h"
#include "platform/workspace/Workspace.h"
#include "platform/widgets/WidgetContent.h"
#include "shared/VeskSnapshot.h"
#include "widget/Tallowmere.h"
#include "widget/FaceSources.h"
#include "widget/VeskEntry.h"
#include "widget/WidgetSources.h"

namespace vesk {

namespace {

// A reader made on its first ask and kept.
template <typename Reader, typename Make>
Reader& made(std::unique_ptr<Reader>& reader, const Make& make)
{
    if (!reader)
        reader = make();
    return *reader;
}

} // namespace

// The machine the widgets read and the intents act on, made once when the host first asks for a
// provider or the intents. Its readers are made when a widget that reads them first asks for a
// timeline, and the sound server is reached on the first sound read or sound intent, so a host
// showing only clocks loads none of them. The sound and refresh intents run here; the other three
// are asked of the main program, which is started when it does not run. Nothing here sets the
// begin and end hooks.
struct TallowmereWidget::Machine {
    platform::Services services = platform::Services::fromEnvironment();
    platform::clock::SystemClock clock;
    std::unique_ptr<platform::audio::AudioObjects> audio = platform::audio::ModuleAudioObjects::make(services);
    AudioHardware hardware{*audio};
    std::unique_ptr<platform::power::Power> power;
    std::unique_ptr<platform::volumes::Volumes> volumes;
    std::unique_ptr<platform::network::Network> network;
    std::unique_ptr<platform::performance::Performance> performance;
    // The host's windows are ours too: the faces that tick ask whether theirs is seen.
    std::unique_ptr<platform::windows::Windows> windows = platform::windows::makeWindows(services);
    // Made on the first music timeline: only the chosen player's name is asked of them.
    std::unique_ptr<platform::workspace::Workspace> workspace;
    std::unique_ptr<platform::players::Players> players;
    // Gone before the readers above: it waits for the reads still running on them.
    platform::executor::ThreadPoolExecutor executor;
    WidgetSources sources{clock, executor,
        [this]() -> const platform::power::Power& {
            return made(power, [this] { return platform::power::makePower(services, clock); });
        },
        [this]() -> const platform::volumes::Volumes& {
            return made(volumes, [this] { return platform::volumes::makeVolumes(services); });
        },
        [this]() -> platform::network::Network& {
            return made(network, [this] { return platform::network::makeNetwork(services); });
        },
        [this]() -> const platform::performance::Performance& {
            return made(performance, [this] { return platform::performance::makePerformance(services); });
        },
        [this] { return VeskEntry::currentSound(hardware); },
        [](const QString& name) { return VeskSnapshot::sibling(name); },
        [this](MusicSource source) {
            return MusicPlayerName::of(source,
                made(players, [this] { return platform::players::makePlayers(services); }),
                made(workspace, [this] { return platform::workspace::makeWorkspace(services); }));
        }};
    FaceSources faces{clock, *windows};
    WidgetBackgroundExecution execution;
    platform::ipc::MainProgramClient mainProgram{clock};
};

// The offered widgets and their providers, made once each.
struct TallowmereWidget::Widgets {
    std::vector<Tallowmere::Widget> body = Tallowmere::body();
    std::map<QString, std::unique_ptr<platform::widgets::TimelineProvider>> providers;

    const Tallowmere::Widget* offered(const QString& kind) const
    {
        for (const auto& widget : body)
            if (widget.offered() && widget.description.kind == kind)
                return &widget;
        return nullptr;
    }
};

TallowmereWidget::TallowmereWidget() : m_widgets(std::make_unique<Widgets>()) {}

TallowmereWidget::~TallowmereWidget() = default;

TallowmereWidget::Machine& TallowmereWidget::machine()
{
    if (!m_machine)
        m_machine = std::make_unique<Machine>();
    return *m_machine;
}

QJsonObject TallowmereWidget::bundleInfo() const
{
    return platform::bundle::Bundle::main().info();
}

void TallowmereWidget::registerIntents(
    platform::intents::IntentRegistry& registry, platform::widgets::WidgetCenter& widgets)
{
    registerWidgetIntents(registry,
        {machine().hardware, widgets, machine().execution,
            MainProgramIntentWork::forwarding(machine().mainProgram, this)});
}

std::vector<platform::widgets::WidgetDescription> TallowmereWidget::widgets() const
{
    std::vector<platform::widgets::WidgetDescription> offered;
    for (const auto& widget : m_widgets->body)
        if (widget.offered())
            offered.push_back(widget.description);
    return offered;
}

platform::widgets::TimelineProvider* TallowmereWidget::provider(const QString& kind)
{
    const Tallowmere::Widget* widget = m_widgets->offered(kind);
    if (!widget)
        return nullptr;
    auto& provider = m_widgets->providers[kind];
    if (!provider)
        provider = widget->provider(machine().sources);
    return provider.get();
}

std::unique_ptr<platform::widgets::WidgetContent> TallowmereWidget::makeContent(const QString& kind)
{
    const Tallowmere::Widget* widget = m_widgets->offered(kind);
    return widget ? widget->content(machine().faces) : nullptr;
}

} // namespace vesk
