#include "widget/TallowmereWidget.h"

#include "platform/audio/AudioBackend.h"
#include "app/shell/readings/AudioHardware.h"
#include "app/intents/WidgetBackgroundExecution.h"
#include "app/intents/WidgetIntents.h"
#include "platform/bundle/Bundle.h"
#include "platform/clock/SystemClock.h"
#include "platform/ipc/MainProgramClient.h"
#include "platform/widgets/WidgetContent.h"
#include "widget/Tallowmere.h"

namespace vesk {

// What the extension's intents act on. The sound and refresh intents run here; the other three
// are asked of the main program, which is started when it does not run. Nothing here sets the
// begin and end hooks.
struct TallowmereWidget::Intents {
    platform::clock::SystemClock clock;
    platform::audio::AudioBackend audio = platform::audio::AudioBackend::make(platform::Services::fromEnvironment());
    AudioHardware hardware{*audio.objects};
    WidgetBackgroundExecution execution;
    platform::ipc::MainProgramClient mainProgram{clock};
};

// The offered widgets and their providers, made once each.
struct TallowmereWidget::Widgets {
    platform::clock::SystemClock clock;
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

QJsonObject TallowmereWidget::bundleInfo() const
{
    return platform::bundle::Bundle::main().info();
}

void TallowmereWidget::registerIntents(
    platform::intents::IntentRegistry& registry, platform::widgets::WidgetCenter& widgets)
{
    if (!m_intents)
        m_intents = std::make_unique<Intents>();
    registerWidgetIntents(registry,
        {m_intents->hardware, widgets, m_intents->execution,
            MainProgramIntentWork::forwarding(m_intents->mainProgram, this)});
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
        provider = widget->provider(m_widgets->clock);
    return provider.get();
}

std::unique_ptr<platform::widgets::WidgetContent> TallowmereWidget::makeContent(const QString& kind)
{
    const Tallowmere::Widget* widget = m_widgets->offered(kind);
    return widget ? widget->content() : nullptr;
}

} // namespace vesk
